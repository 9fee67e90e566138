// Which host carries the PC, and what must hold before the program starts.
#include <cstdio>
#include <cstdlib>

#include "hosts.h"
#include "pc/graphics.h"
#include "script.h"

namespace pc {

std::unique_ptr<Host> make_host(const Settings& s) {
    if (s.video == "headless") return hosts::make_headless(s);
    std::string err;
    if (auto h = hosts::make_sdl(s, err)) return h;
    if (s.video == "sdl") {
        // Checked at start-up already; the display went away since.
        std::fprintf(stderr, "KEWO_VIDEO=sdl: cannot open a display: %s\n", err.c_str());
        std::exit(exit_bad_setting);
    }
    std::fprintf(stderr, "no display (%s): running headless; set DISPLAY, or drive it with "
                         "KEWO_SCRIPT; Ctrl+C ends it\n", err.c_str());
    return hosts::make_headless(s);
}

std::string prepare_hosts(const Settings& s) {
    std::string err;
    if (!s.script.empty() && !(err = hosts::script::load(s.script)).empty()) return err;
    // The display opens on its own thread while the program starts up.
    if (s.video != "headless") hosts::start_display();
    if (s.video == "sdl" && !hosts::sdl_available(err))
        return "KEWO_VIDEO=sdl: cannot open a display: " + err;
    return {};
}

namespace hosts {
void end_run(int status) {
    std::fflush(nullptr);
    closegraph();
    std::exit(status);
}
}  // namespace hosts

}  // namespace pc
