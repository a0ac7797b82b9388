// herorescue-controller-answers: writes the answers of the two cross-promotion controller queries
// as static files, one per package of the groups mapping, for a web server that serves the
// content folder (deploy/nginx.conf picks the file by the query's unique_identifier):
//   herorescue-controller-answers --mapping FILE --out DIR
// writes DIR/GroupsController/<package> and DIR/EnableController/<package> (the exact bytes the
// stand-in server answers) and DIR/empty (the answer for a package the mapping does not list).
// Files of packages no longer listed are removed. A package whose name could not be a file name
// in that folder (it must match [A-Za-z0-9_][A-Za-z0-9._-]*) is left out with one line on stderr;
// nginx answers it as not listed.
// Exit status: 0 done, 1 the mapping cannot be read or is not a JSON object or DIR cannot be
// written, 2 a bad command line.
#include "tools/standin_server/ControllerAnswers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool WriteExactly(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    std::string mappingPath, outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--mapping" || arg == "--out") && i + 1 < argc) {
            (arg == "--mapping" ? mappingPath : outPath) = argv[++i];
        } else {
            std::fprintf(stderr, "usage: herorescue-controller-answers --mapping FILE --out DIR\n");
            return 2;
        }
    }
    if (mappingPath.empty() || outPath.empty()) {
        std::fprintf(stderr, "usage: herorescue-controller-answers --mapping FILE --out DIR\n");
        return 2;
    }
    std::ifstream in(mappingPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto answers = in ? herorescue::server::ReadGroupsMapping(text.str(), error) : std::nullopt;
    if (!answers) {
        std::fprintf(stderr, "herorescue-controller-answers: %s: %s\n", mappingPath.c_str(),
                     in ? error.c_str() : "cannot be read");
        return 1;
    }
    const fs::path out(outPath);
    const std::regex fileName("[A-Za-z0-9_][A-Za-z0-9._-]*");
    std::error_code ec;
    bool ok = true;
    for (const char* folder : {"GroupsController", "EnableController"}) {
        fs::remove_all(out / folder, ec);
        fs::create_directories(out / folder, ec);
        ok = ok && !ec;
    }
    ok = ok && WriteExactly(out / "empty", "");
    int written = 0;
    for (const auto& [package, answer] : *answers) {
        if (!std::regex_match(package, fileName)) {
            std::fprintf(stderr, "herorescue-controller-answers: package \"%s\" left out: not a plain file name\n",
                         package.c_str());
            continue;
        }
        ok = ok && WriteExactly(out / "GroupsController" / package, answer.group) &&
             WriteExactly(out / "EnableController" / package, answer.enabled);
        ++written;
    }
    if (!ok) {
        std::fprintf(stderr, "herorescue-controller-answers: cannot write below %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%d packages written to %s\n", written, outPath.c_str());
    return 0;
}
