#pragma once

#include <functional>

class QObject;

namespace zeltorav::oracle {

// Runs work on the thread the owner lives in and waits for it to end, rethrowing what it threw; at once when
// called there. A dialog asked for from a run in a thread of its own must be shown on the window's thread,
// which must then not be waiting for that run.
void onThreadOf(QObject& owner, const std::function<void()>& work);

}  // namespace zeltorav::oracle
