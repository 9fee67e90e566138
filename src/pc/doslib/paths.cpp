// DOS paths: \ as /, names matched without regard to case part by part,
// drive letters mapped through KEWO_DRIVES ("C=.,D=/media/cdrom"; C: is the
// current directory without it). A drive's root is its floor: ".." never
// climbs out of it, so a path with a drive letter reaches nothing outside.
#include "paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pc::doslib {
namespace {

struct Drives {
    bool read = false;
    std::string root[27];   // 1..26, canonical; empty: not ready
    int current = 3;
};

Drives& drives() {
    static Drives d;
    return d;
}

std::string real_dir(const std::string& p) {
    char buf[PATH_MAX];
    if (!realpath(p.c_str(), buf)) return {};
    struct stat st {};
    if (fstatat(AT_FDCWD, buf, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return {};
    return buf;
}

Drives& ready() {
    Drives& d = drives();
    if (d.read) return d;
    d.read = true;
    const char* v = std::getenv("KEWO_DRIVES");
    if (!v || !*v) {
        d.root[3] = real_dir(".");
        return d;
    }
    std::string s = v;
    std::size_t at = 0;
    while (at <= s.size()) {
        std::size_t comma = s.find(',', at);
        std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        at = comma == std::string::npos ? s.size() + 1 : comma + 1;
        if (item.size() < 3 || item[1] != '=' || !std::isalpha(static_cast<unsigned char>(item[0]))) {
            if (!item.empty()) std::fprintf(stderr, "KEWO_DRIVES: '%s' is not LETTER=DIRECTORY\n", item.c_str());
            continue;
        }
        int n = std::toupper(static_cast<unsigned char>(item[0])) - 'A' + 1;
        d.root[n] = real_dir(item.substr(2));
        if (d.root[n].empty())
            std::fprintf(stderr, "KEWO_DRIVES: %c: %s is not a directory; the drive is not ready\n", 'A' + n - 1,
                         item.substr(2).c_str());
    }
    if (d.root[3].empty()) {
        // The first ready drive is current when C: is not mapped.
        for (int i = 1; i <= 26; ++i)
            if (!d.root[i].empty()) {
                d.current = i;
                break;
            }
    }
    return d;
}

bool exists(const std::string& p) {
    struct stat st {};
    return fstatat(AT_FDCWD, p.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// `rest` below `base` (which exists), each part found whatever its case
// while the parts exist; the first part that does not exist, and all after
// it, as spelled.
std::string fold(std::string base, const std::string& rest) {
    std::size_t at = 0;
    bool matching = true;
    while (at < rest.size()) {
        std::size_t slash = rest.find('/', at);
        std::string part = rest.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        at = slash == std::string::npos ? rest.size() : slash + 1;
        if (part.empty()) continue;
        std::string dir = base.empty() ? "." : base;
        std::string join = base.empty() ? part : (base == "/" ? "/" + part : base + "/" + part);
        if (matching && part != "." && part != ".." && !exists(join)) {
            std::string best;
            if (DIR* d = opendir(dir.c_str())) {
                while (dirent* e = readdir(d))
                    if (strcasecmp(e->d_name, part.c_str()) == 0 && (best.empty() || best > e->d_name)) best = e->d_name;
                closedir(d);
            }
            if (best.empty()) matching = false;
            else join = base.empty() ? best : (base == "/" ? "/" + best : base + "/" + best);
        }
        base = join;
    }
    if (!rest.empty() && rest.back() == '/') base += '/';
    return base;
}

// The parts of `p` with "." gone and ".." taking one off, never below none.
std::vector<std::string> parts_below(const std::string& p, std::vector<std::string> parts) {
    std::size_t at = 0;
    while (at < p.size()) {
        std::size_t slash = p.find('/', at);
        std::string part = p.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        at = slash == std::string::npos ? p.size() : slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string r;
    for (const auto& p : parts) r += (r.empty() ? "" : "/") + p;
    return r;
}

// Where the current directory lies below `root`, as parts; false outside it.
bool cwd_below(const std::string& root, std::vector<std::string>& parts) {
    // Not getcwd: a DOS build's getcwd answers in DOS form through this.
    char buf[PATH_MAX];
    if (!realpath(".", buf)) return false;
    std::string cwd = buf;
    if (cwd == root) return true;
    std::string prefix = root == "/" ? "/" : root + "/";
    if (cwd.compare(0, prefix.size(), prefix) != 0) return false;
    parts = parts_below(cwd.substr(prefix.size()), {});
    return true;
}

}  // namespace

bool dos_path(const char* path, std::string& out) {
    if (!path) {
        errno = EFAULT;
        return false;
    }
    std::string s = path;
    bool rooted = !s.empty() && s[0] == '\\';
    std::replace(s.begin(), s.end(), '\\', '/');
    int drive = 0;
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
        drive = std::toupper(static_cast<unsigned char>(s[0])) - 'A' + 1;
        s.erase(0, 2);
        rooted = !s.empty() && s[0] == '/';
    } else if (rooted) {
        drive = ready().current;
    }
    if (!drive) {
        // No drive: a Linux path, relative or not.
        out = fold(s.size() && s[0] == '/' ? "/" : "", s);
        return true;
    }
    Drives& d = ready();
    const std::string& root = d.root[drive];
    if (root.empty()) {
        errno = ENOENT;   // the drive is not ready
        return false;
    }
    std::vector<std::string> parts;
    if (!rooted && drive == d.current && !cwd_below(root, parts)) parts.clear();
    std::string below = joined(parts_below(s, parts));
    out = below.empty() ? root : fold(root, below);
    if (out.size() > PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

int current_drive() { return ready().current; }

bool drive_ready(int drive) { return drive >= 1 && drive <= 26 && !ready().root[drive].empty(); }

bool set_current_drive(int drive) {
    if (!drive_ready(drive)) return false;
    Drives& d = ready();
    std::vector<std::string> parts;
    if (drive != d.current && !cwd_below(d.root[drive], parts) && chdir(d.root[drive].c_str()) != 0) return false;
    d.current = drive;
    return true;
}

bool dir_of_drive(int drive, std::string& out) {
    Drives& d = ready();
    if (drive == 0) drive = d.current;
    if (!drive_ready(drive)) return false;
    std::vector<std::string> parts;
    out.clear();
    if (drive == d.current && cwd_below(d.root[drive], parts)) {
        out = joined(parts);
        std::replace(out.begin(), out.end(), '/', '\\');
    }
    return true;
}

std::string dos_cwd() {
    Drives& d = ready();
    std::vector<std::string> parts;
    if (!d.root[d.current].empty() && cwd_below(d.root[d.current], parts)) {
        std::string r = std::string(1, char('A' + d.current - 1)) + ":\\" + joined(parts);
        std::replace(r.begin(), r.end(), '/', '\\');
        return r;
    }
    char buf[PATH_MAX];
    return realpath(".", buf) ? buf : "";
}

void drives_reset() { drives() = Drives{}; }

}  // namespace pc::doslib

// For the C++ streams of fstream.h: the Linux form of a DOS path into buf,
// or "" (which opens nothing) for one that reaches nothing or does not fit.
extern "C" const char* kewo_dos_file_name(const char* path, char* buf, unsigned long size) {
    std::string out;
    if (!buf || size == 0) return "";
    if (!pc::doslib::dos_path(path, out) || out.size() + 1 > size) {
        buf[0] = '\0';
        return buf;
    }
    std::memcpy(buf, out.c_str(), out.size() + 1);
    return buf;
}
