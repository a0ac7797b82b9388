// herorescue: the game. Headless (--headless, or when there is no display) it runs on a
// virtual clock, with a scenario script (--script), playing the campaign (--autoplay), or until
// it is stopped. Without --headless and with a display it becomes the windowed program
// (herorescue-windowed, beside it), which links the window and the sound; this program links
// neither, so a headless launch loads none of their libraries.
#include "apps/herorescue/GameLaunch.h"
#include "apps/herorescue/WindowedProgram.h"

int main(int argc, char** argv) {
    app::IgnoreFileSizeSignal();
    int status = 0;
    auto options = app::ReadCommandLine(argc, argv, status);
    if (!options) return status;
    std::string why;
    if (!options->headless && app::HasDisplay(why)) app::ExecWindowedProgram(argv, why);
    return app::RunGame(*options, [&why](app::GameHost&, const app::Options&, std::string& error) {
        error = why;
        return std::unique_ptr<app::GameWindow>();
    });
}
