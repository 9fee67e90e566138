// Which host carries the PC.
#include <cstdio>
#include <unistd.h>

#include "hosts.h"

namespace pc {

std::unique_ptr<Host> make_host(const Settings& s) {
    if (s.video == "headless") return host::make_headless(s);
    return host::make_headless(s);
}

std::string prepare_hosts(const Settings& s) {
    (void)s;
    return {};
}

}  // namespace pc
