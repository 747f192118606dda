/*
 * Takes text from the runner, blanks what must not be shown and hands it line by line to the run
 * log and the spool file. The write methods differ in whether session passwords are masked and in
 * the kind of line they give; they meet in append, which decodes, masks and splits, and emitLine
 * then picks the targets.
 */
#include "oracle/runner/OutputSink.h"

#include "common/RunLog.h"
#include "oracle/runner/SpoolFile.h"
#include "oracle/secrets/PasswordMask.h"

#include <algorithm>

namespace zeltorav::oracle {

void OutputSink::write(const QString& text)
{
    // Tested before the conversion, to spare it when nobody listens.
    if (active())
        append(text.toStdString(), true, LineKind::Output);
}

void OutputSink::write(std::string_view text)
{
    append(text, true, LineKind::Output);
}

void OutputSink::writeOwn(const QString& text)
{
    if (active())
        append(text.toStdString(), false, LineKind::Report);
}

void OutputSink::writeOwn(std::string_view text)
{
    append(text, false, LineKind::Report);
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

void OutputSink::writeEcho(std::string_view text)
{
    append(text, true, LineKind::Report, echoSpooled_);
}

void OutputSink::writeFailure(const QString& where, const QString& message)
{
    // The place is the runner's own text and skips the password mask; the message does not.
    append(where.toStdString(), false, LineKind::Error);
    append(message.toStdString(), true, LineKind::ErrorDetail);
}

void OutputSink::append(std::string_view text, bool masked, LineKind kind, bool spooled)
{
    if (!active(spooled))
        return;
    unsigned char allBits = 0;
    // One byte of 0x80 or more sets the high bit of the result.
    for (const char c : text)
        allBits |= static_cast<unsigned char>(c);
    const bool ascii = allBits < 0x80;
    // Text that is not plain ASCII goes through Qt's UTF-8 decoder, so that bytes that are no UTF-8 reach
    // the log as the replacement character, whatever log it is.
    std::string decoded;
    if (!ascii) {
        // text becomes a view of decoded, which is therefore declared outside this block.
        decoded = QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString();
        text = decoded;
    }
    std::string blanked;
    if (masked && mask_.mayBeIn(text)) {
        blanked = mask_.apply(text);
        text = blanked;
    }
    std::string withoutSecrets;
    // Applied whatever masked says, and before splitting, so that a secret spanning a line break
    // is still whole.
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
        emitLine(kind, spooled);
        // "\r\n" counts as one break, while "\n\n" gives an empty line.
        text.remove_prefix(at + (text.compare(at, 2, "\r\n") == 0 ? 2 : 1));
    }
    // The rest goes out even when empty, so empty text gives one blank line.
    line_.assign(text);
    emitLine(kind, spooled);
}

void OutputSink::emitLine(LineKind kind, bool spooled)
{
    if (log_ && logShown_)
        log_->appendOfKind(line_, kind);
    if (spool_ && spooled)
        spool_->writeLine(line_);
}

}  // namespace zeltorav::oracle
