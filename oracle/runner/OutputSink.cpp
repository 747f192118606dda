#include "oracle/runner/OutputSink.h"

#include "common/RunLog.h"
#include "oracle/secrets/PasswordMask.h"

#include <algorithm>

namespace zeltorav::oracle {

void OutputSink::write(const QString& text)
{
    if (log_)
        append(text.toStdString(), true);
}

void OutputSink::write(std::string_view text)
{
    append(text, true);
}

void OutputSink::writeOwn(const QString& text)
{
    if (log_)
        append(text.toStdString(), false);
}

void OutputSink::writeOwn(std::string_view text)
{
    append(text, false);
}

void OutputSink::addSecret(const QString& secret)
{
    secrets_.append(secret);
    secretMask_.setPasswords(secrets_);
}

void OutputSink::forgetSecrets()
{
    secrets_.clear();
    secretMask_.setPasswords(secrets_);
}

void OutputSink::append(std::string_view text, bool masked)
{
    if (!log_)
        return;
    unsigned char allBits = 0;
    for (const char c : text)
        allBits |= static_cast<unsigned char>(c);
    const bool ascii = allBits < 0x80;
    // Text that is not plain ASCII goes through Qt's UTF-8 decoder, so that bytes that are no UTF-8 reach
    // the log as the replacement character, whatever log it is.
    std::string decoded;
    if (!ascii) {
        decoded = QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString();
        text = decoded;
    }
    std::string blanked;
    if (masked && mask_.mayBeIn(text)) {
        blanked = mask_.apply(text);
        text = blanked;
    }
    std::string withoutSecrets;
    if (secretMask_.mayBeIn(text)) {
        withoutSecrets = secretMask_.apply(text);
        text = withoutSecrets;
    }
    // The run log holds lines; a value or message over several lines gives several.
    for (;;) {
        const auto end = std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
        if (end == text.end())
            break;
        const std::size_t at = std::size_t(end - text.begin());
        line_.assign(text.substr(0, at));
        log_->append(line_);
        text.remove_prefix(at + (text.compare(at, 2, "\r\n") == 0 ? 2 : 1));
    }
    line_.assign(text);
    log_->append(line_);
}

}  // namespace zeltorav::oracle
