// dir.h: file searches, path parts and DOS's forms of the directory calls.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dos/dir.h>

#include "paths.h"

namespace {

// Runs DOS-style file searches over the host's directories, and takes paths apart and puts them
// together. findfirst reads the whole directory at once, filters and sorts the matches, and keeps
// them as a list in a shared queue. The caller's block carries only a marker and an id, with which
// findnext finds that list again, so findfirst must have filled the block first. Each successful
// call moves one entry from the list into the block. DOS paths and drive numbers are translated by
// the pc::doslib helpers.
struct Found {
    std::string name;
    char attrib;
    unsigned time, date;
    long size;
};

struct Search {
    uint32_t id;
    std::vector<Found> left;   // in the order findnext hands them out
};

// Starting one more search than this drops the oldest, whose next findnext then fails with ENOENT.
constexpr std::size_t max_searches = 32;
constexpr uint32_t magic = 0x6B666662;   // marks a block findfirst filled

std::deque<Search>& searches() {
    static std::deque<Search> s;
    return s;
}

bool matches(const std::string& pattern, const std::string& name) {
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    // DOS: "NAME.*" also matches NAME without an extension, and "*.*" all.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return fnmatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    return false;
}

// Packs local time into DOS's bit fields, with seconds halved to fit five bits: 13:45:30 gives 13
// << 11 | 45 << 5 | 15 = 28079. The year counts from 1980 in seven bits, so years outside
// 1980-2107 are clamped while month and day stay as they were.
void stamp(time_t t, unsigned& time, unsigned& date) {
    struct tm tm {};
    localtime_r(&t, &tm);
    int year = std::clamp(tm.tm_year + 1900 - 1980, 0, 127);
    time = unsigned(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    date = unsigned(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

int hand_out(ffblk* f, Search& s) {
    if (s.left.empty()) {
        errno = ENOENT;
        return -1;
    }
    const Found& e = s.left.front();
    std::memset(f->ff_name, 0, sizeof f->ff_name);
    // The copy has no bound of its own; it relies on findfirst admitting no name over 12 bytes.
    std::memcpy(f->ff_name, e.name.data(), e.name.size());
    f->ff_attrib = e.attrib;
    f->ff_ftime = e.time;
    f->ff_fdate = e.date;
    f->ff_fsize = e.size;
    // This destroys the entry e refers to, so it has to follow the copying.
    s.left.erase(s.left.begin());
    return 0;
}

// A field of at most `size` bytes with its terminator; null `out` skips it.
void put(char* out, const std::string& s, std::size_t size) {
    if (!out) return;
    // Longer text is cut silently; size must be at least 1 or the subtraction wraps.
    std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

}  // namespace

extern "C" {

int findfirst(const char* path, struct ffblk* f, int attrib) {
    if (!f) {
        errno = EINVAL;
        return -1;
    }
    if (!path) {
        std::memset(f->ff_reserved, 0, sizeof f->ff_reserved);
        errno = ENOENT;
        return -1;
    }
    // Clearing the marker first means a failed findfirst leaves a block that findnext rejects,
    // rather than one that resumes an earlier search.
    std::memset(f->ff_reserved, 0, sizeof f->ff_reserved);
    std::string p;
    if (!pc::doslib::dos_path(path, p)) {
        errno = ENOENT;
        return -1;
    }
    std::size_t slash = p.rfind('/');
    std::string dir = ".", pattern = p;
    if (slash != std::string::npos) {
        dir.assign(p, 0, slash + 1);
        pattern.erase(0, slash + 1);
    }
    if (pattern.empty()) pattern.push_back('*');   // not = "*": gcc 12 -O3 warns falsely of an overlap

    Search s;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // Twelve characters is the length of an 8.3 name; longer names are left out, not
            // shortened.
            if (name.size() > 12 || !matches(pattern, name)) continue;
            struct stat st {};
            if (stat((dir + "/" + name).c_str(), &st) != 0) continue;
            char a = 0;
            if (S_ISDIR(st.st_mode)) a |= FA_DIREC;
            else if (!S_ISREG(st.st_mode)) continue;
            if (name[0] == '.' && name != "." && name != "..") a |= FA_HIDDEN;
            if (access((dir + "/" + name).c_str(), W_OK) != 0) a |= FA_RDONLY;
            // Directories and hidden files appear only when asked for; read-only files are
            // returned whatever attrib says.
            if ((a & FA_DIREC) && !(attrib & FA_DIREC)) continue;
            if ((a & FA_HIDDEN) && !(attrib & FA_HIDDEN)) continue;
            Found found{name, a, 0, 0, long(st.st_size)};
            stamp(st.st_mtime, found.time, found.date);
            s.left.push_back(found);
        }
        closedir(d);
    }
    // Directory order is arbitrary; names in order make runs repeatable.
    std::sort(s.left.begin(), s.left.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    if (s.left.empty()) {
        errno = ENOENT;
        return -1;
    }
    static uint32_t next_id = 0;
    s.id = ++next_id;
    auto& all = searches();
    if (all.size() == max_searches) all.pop_front();
    all.push_back(std::move(s));
    std::memcpy(f->ff_reserved, &magic, 4);
    std::memcpy(f->ff_reserved + 4, &all.back().id, 4);
    // A search with a single match stays queued with an empty list until findnext reports its end.
    return hand_out(f, all.back());
}

int findnext(struct ffblk* f) {
    // Set ahead of the checks so that each failure carries it; success leaves it set too, so only
    // the return value tells them apart.
    errno = ENOENT;
    if (!f) return -1;
    uint32_t m = 0, id = 0;
    std::memcpy(&m, f->ff_reserved, 4);
    std::memcpy(&id, f->ff_reserved + 4, 4);
    if (m != magic) return -1;
    auto& all = searches();
    auto it = std::find_if(all.begin(), all.end(), [&](const Search& s) { return s.id == id; });
    if (it == all.end()) return -1;
    int r = hand_out(f, *it);
    if (it->left.empty()) all.erase(it);
    return r;
}

// "C:\SRC\A.B.TXT" gives "C:", "\SRC\", "A.B" and ".TXT". The flags describe the full parts, even
// where put shortens the copies.
int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
    std::string p = path ? path : "";
    int flags = 0;
    std::string dr, di, na, ex;
    if (p.size() >= 2 && p[1] == ':') {
        dr = p.substr(0, 2);
        p.erase(0, 2);
        flags |= DRIVE;
    }
    std::size_t sep = p.find_last_of("/\\");
    if (sep != std::string::npos) {
        di = p.substr(0, sep + 1);
        p.erase(0, sep + 1);
        flags |= DIRECTORY;
    }
    std::size_t dot = p.rfind('.');
    if (dot != std::string::npos && p != "." && p != "..") {
        ex = p.substr(dot);
        p.erase(dot);
        flags |= EXTENSION;
    }
    na = p;
    if (!na.empty()) flags |= FILENAME;
    if ((na + ex).find_first_of("*?") != std::string::npos) flags |= WILDCARDS;
    put(drive, dr, MAXDRIVE);
    put(dir, di, MAXDIR);
    put(name, na, MAXFILE);
    put(ext, ex, MAXEXT);
    return flags;
}

// The result is built apart from its inputs, so path may be the same buffer as one of them; it
// needs room for MAXPATH bytes.
void fnmerge(char* path, const char* drive, const char* dir, const char* name, const char* ext) {
    if (!path) return;
    std::string p;
    if (drive && *drive) p += std::string(drive).substr(0, 1) + ":";
    if (dir && *dir) {
        p += dir;
        if (p.back() != '\\' && p.back() != '/') p += '\\';
    }
    if (name) p += name;
    if (ext && *ext) {
        if (*ext != '.') p += '.';
        p += ext;
    }
    put(path, p, MAXPATH);
}

int getcurdir(int drive, char* directory) {
    std::string d;
    // A directory too long for MAXDIR fails instead of being cut, and the caller's buffer is left
    // untouched.
    if (!directory || !pc::doslib::dir_of_drive(drive, d) || d.size() >= MAXDIR) return -1;
    std::strcpy(directory, d.c_str());
    return 0;
}

// Drives count from 0 here but from 1 in the helpers, so setdisk(2) passes 3.
int getdisk(void) { return pc::doslib::current_drive() - 1; }
int setdisk(int drive) {
    pc::doslib::set_current_drive(drive + 1);
    return 26;
}

// Being weak, this gives way to an ordinary definition of the same name at link time. The
// parentheses around mkdir keep a function-like macro of that name from expanding.
__attribute__((weak)) int kewo_dos_mkdir(const char* path) {
    std::string p;
    return pc::doslib::dos_path(path, p) ? (mkdir)(p.c_str(), 0777) : -1;
}

}  // extern "C"
