// The files named on the game's command line, checked and opened so that none can hang the
// launch or pass for something it is not:
// - --script and --settings must be regular files (a FIFO would block the launch, a directory
//   would read as an empty script and pass without testing anything);
// - --prefs must be a regular file or absent (the store is created there; a device or a FIFO
//   cannot hold it and would get a journal file beside it);
// - --log is opened without waiting for a reader; a write that fails later (a full disk,
//   /dev/full) is reported once on the error stream and the game goes on without the file.
// Each refusal is one line; the binary prints it and exits 2.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>

#include "apps/herorescue/Options.h"
#include "engine/core/Log.h"

namespace app {

// False, with one line in `error`, when --settings or --prefs names a file of the wrong kind.
// A missing settings file is left to the settings loader to report.
bool CheckNamedFiles(const Options& options, std::string& error);

// Reads a script file whole. False, with one line in `error`, when it cannot be opened or is
// not a regular file.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

// Opens (creating or truncating) the log file. Null, with one line in `error`, when it cannot
// be opened for writing at once (a FIFO without a reader, no permission, a missing folder).
std::FILE* OpenLogFile(const std::string& path, std::string& error);

// A log sink writing to `file` like engine::Log::FileSink; the first failed write says so on
// `report` ("herorescue: cannot write log file PATH: reason; the log goes on without it") and
// the sink writes nothing more.
engine::LogSink ReportingFileSink(std::FILE* file, std::string path, std::ostream& report);

}  // namespace app
