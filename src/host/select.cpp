// Which host carries the PC, and what must hold before the program starts.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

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
        hosts::note("KEWO_VIDEO=sdl: cannot open a display: %s\n", err.c_str());
        std::exit(exit_bad_setting);
    }
    hosts::note("no display (%s): running headless; set DISPLAY, or drive it with "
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
void note(const char* format, ...) {
    char line[1024];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    if (n <= 0) return;
    std::size_t len = std::min(std::size_t(n), sizeof line - 1);
    for (std::size_t done = 0; done < len;) {
        ssize_t w = ::write(STDERR_FILENO, line + done, len - done);
        if (w <= 0) return;
        done += std::size_t(w);
    }
}

void end_run(int status) {
    std::fflush(nullptr);
    closegraph();
    std::exit(status);
}
}  // namespace hosts

}  // namespace pc
