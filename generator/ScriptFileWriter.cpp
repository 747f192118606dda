/*
 * Gathers script text in one memory buffer of about 1 MiB, so that many short lines reach
 * ScriptOutput as few large writes. commit() must be the last call: it flushes the rest first, and
 * without it whatever is still buffered is dropped.
 */
#include "generator/ScriptFileWriter.h"

namespace zeltorav {

namespace {

constexpr std::size_t bufferCapacity = 1 << 20;

}  // namespace

ScriptFileWriter::ScriptFileWriter(std::string outputPath, ScriptDestination destination,
                                   const InterruptedWait& interruptedWait)
    : output_(std::move(outputPath), destination, interruptedWait)
{
    buffer_.reserve(bufferCapacity);
}

void ScriptFileWriter::writeLine(std::string_view line)
{
    buffer_.append(line);
    buffer_.append("\r\n");
    if (buffer_.size() >= bufferCapacity)
        flush();
}

void ScriptFileWriter::write(std::string_view bytes)
{
    if (buffer_.size() + bytes.size() < bufferCapacity) {
        buffer_.append(bytes);
        return;
    }
    // The buffered lines go out first to keep the order; the large block then follows without
    // being copied.
    flush();
    output_.write(bytes);
}

void ScriptFileWriter::flush()
{
    output_.write(buffer_);
    buffer_.clear();
}

void ScriptFileWriter::commit()
{
    flush();
    output_.commit();
}

bool ScriptFileWriter::replacesExistingFile(const std::string& path)
{
    return ScriptOutput::replacesExistingFile(path);
}

}  // namespace zeltorav
