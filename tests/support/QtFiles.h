#pragma once

#include <QByteArray>
#include <QString>

namespace zeltorav::testsupport {

// Writes the bytes as the whole file, making the folders on the way; a file it cannot open fails the test.
void writeFile(const QString& path, const QByteArray& bytes);

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

}  // namespace zeltorav::testsupport
