/*
 * Turns the command line into StandInServerOptions and tells the caller whether to run, show the
 * help or fail. ParseCommandLine goes through the arguments once, stores each value as soon as it
 * passes its check, and stops at the first bad one with a message in error. Numbers go through
 * ParseInt, and paths are looked up on disk during parsing, so a wrong folder is reported as a
 * command line error.
 */
#include "tools/standin_server/ServerCommandLine.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

namespace herorescue::server {
namespace {

// Accepts the text only if all of it is a number from low to high, both included. "80x" fails
// because end stops at the x, "99999999999" because ec reports the overflow, and 70000 as a port
// because of high.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

// Defaults and ranges are written out as text, so a change to kDefaultPort or to a limit in
// ParseCommandLine must be repeated here.
std::string UsageText() {
    return "usage: herorescue-server --root DIR [--host ADDR] [--port N] [--delay-ms N]\n"
           "                         [--status CODE] [--truncate] [--garbage] [--collect FILE]\n"
           "Serves the content folder DIR like the configuration and cross-promotion servers.\n"
           "  --root DIR       content folder (required)\n"
           "  --host ADDR      address to listen on (default 127.0.0.1)\n"
           "  --port N         port to listen on (default 8765; 0 picks a free one)\n"
           "  --delay-ms N     wait N milliseconds before every answer\n"
           "  --status CODE    answer every request with status CODE (200-599) and its normal body\n"
           "  --truncate       announce the full length, send half the body, close the connection\n"
           "  --garbage        send random bytes of the body's length instead of the body\n"
           "  --collect FILE   append every line POSTed to OrinAnalytics/collect to FILE\n"
           "  --help           show this text\n"
           "Prints \"listening on http://HOST:PORT/\" once ready; stops on SIGTERM or SIGINT.\n";
}

// After Fail or ShowHelp, options may already hold the arguments read so far. When an option is
// repeated, the last value stays.
CommandLineAction ParseCommandLine(int argc, const char* const* argv, StandInServerOptions& options,
                                   std::string& error) {
    // Host and port are reset whatever the caller had put there; other fields keep their values
    // until an argument sets them.
    options.host = "127.0.0.1";
    options.port = kDefaultPort;
    bool haveRoot = false;

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Splits at the first equals sign only, so --root=a=b gives the value a=b.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // An attached value comes first. Otherwise the next argument is used up by moving i on, so
        // the loop does not read it again as an option.
        auto takeValue = [&]() -> std::optional<std::string_view> {
            if (value) return value;
            if (i + 1 < argc) return std::string_view(argv[++i]);
            return std::nullopt;
        };
        auto fail = [&](std::string why) {
            error = std::move(why);
            return CommandLineAction::Fail;
        };
        // Refusing an attached value makes --garbage=0 an error, where it would otherwise switch
        // the fault on.
        auto flag = [&](bool& target) {
            if (value) return false;
            target = true;
            return true;
        };

        // Returns before the check for --root, so help can be asked for alone; a bad argument
        // ahead of it still fails first.
        if (name == "--help" || name == "-h") return CommandLineAction::ShowHelp;
        if (name == "--truncate") {
            if (!flag(options.faults.truncate)) return fail("--truncate takes no value");
        } else if (name == "--garbage") {
            if (!flag(options.faults.garbage)) return fail("--garbage takes no value");
        } else if (name == "--root" || name == "--host" || name == "--port" || name == "--delay-ms" ||
                   name == "--status" || name == "--collect") {
            auto v = takeValue();
            if (!v || v->empty()) return fail(std::string(name) + " needs a value");
            if (name == "--root") {
                std::error_code ec;
                if (!std::filesystem::is_directory(std::filesystem::path(std::string(*v)), ec))
                    return fail("--root: not a folder: " + std::string(*v));
                options.root = std::string(*v);
                haveRoot = true;
            } else if (name == "--collect") {
                const std::filesystem::path file{std::string(*v)};
                std::error_code ec;
                // A bare name such as lines.txt has no parent path, so the current folder is
                // checked. The file itself need not exist yet.
                const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
                if (!std::filesystem::is_directory(folder, ec) || std::filesystem::is_directory(file, ec))
                    return fail("--collect: not a file in an existing folder: " + std::string(*v));
                options.collectFile = file;
            } else if (name == "--host") {
                options.host = std::string(*v);
            } else if (name == "--port") {
                auto n = ParseInt(*v, 0, 65535);
                if (!n) return fail("--port: expected 0-65535, got " + std::string(*v));
                options.port = *n;
            } else if (name == "--delay-ms") {
                auto n = ParseInt(*v, 0, 3600000);
                if (!n) return fail("--delay-ms: expected 0-3600000, got " + std::string(*v));
                options.faults.delayMs = *n;
            } else {
                // Only --status is left by now; an option added to the list above needs its own
                // branch before this one.
                auto n = ParseInt(*v, 200, 599);
                if (!n) return fail("--status: expected 200-599, got " + std::string(*v));
                options.faults.status = *n;
            }
        } else {
            return fail("unknown argument: " + std::string(arg));
        }
    }
    if (!haveRoot) {
        error = "--root DIR is required";
        return CommandLineAction::Fail;
    }
    return CommandLineAction::Run;
}

}  // namespace herorescue::server
