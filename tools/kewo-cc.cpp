// kewo-cc: builds a program written for the DOS compilers of its time as it
// stands, against the toolkit and the emulated PC.
//
// Each source (and each of the program's own headers it reaches) is copied
// into a temporary directory first: the text after a Ctrl+Z is dropped,
// #include names are looked up without regard to case and with \ read as /,
// and a #line at the top keeps the compiler's messages on the user's file
// and line. The copies are compiled as the old compilers did (gnu89 with the
// old forms as warnings, .C as C, DOS headers first, the prelude read first)
// and linked with the toolkit's libraries.
//
// Each copy also starts with what the source tells of itself: KEWO_OWN_name
// for each name it defines (the DOS headers then leave that name to it), the
// headers of the library functions it calls (so a call without its #include
// still has its prototype), and for a void main a main of its own that ends
// with status 0. The link wraps the program's file calls so they read DOS
// paths, and a call the old library had and this one has not is told in one
// line at the call instead of the linker's.
//
// Its configuration (compilers, flags, libraries) sits next to it in the
// build tree (kewo-cc.conf) or under the install prefix (KEWO_CC_INSTALLED_CONF,
// relative to the program); paths there starting with "@/" are relative to
// the configuration file, so an installed tree can move.
#include <fcntl.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "asm2c/asm2c.h"

#ifndef KEWO_CC_INSTALLED_CONF
#define KEWO_CC_INSTALLED_CONF "../lib/kewo/kewo-cc.conf"
#endif

extern "C" char** environ;

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

namespace {

struct Config {
    std::string version, cc, cxx, prelude;
    Args include, cflags, cxxflags, libs;
    std::string page;   // --web: the page's template
};

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& m) { throw Failure{m}; }

fs::path self_dir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) fail("cannot find where this program lives: " + ec.message());
    return p.parent_path();
}

Config load_config(bool web = false) {
    fs::path dir = self_dir();
    fs::path file;
    if (web) {
        // Written by a web build configured against this build (cmake/web.cmake).
        file = (dir / "kewo-cc-web.conf").lexically_normal();
        if (!fs::is_regular_file(file))
            fail("--web: no web build for this kewo-cc (" + file.string() + " is missing; make web builds it)");
    }
    for (fs::path c : {dir / "kewo-cc.conf", dir / KEWO_CC_INSTALLED_CONF}) {
        if (!file.empty()) break;
        if (fs::is_regular_file(c)) {
            file = c.lexically_normal();
            break;
        }
    }
    if (file.empty()) fail("no kewo-cc.conf next to " + dir.string() + " nor at " KEWO_CC_INSTALLED_CONF);
    std::ifstream in(file);
    Config c;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) fail(file.string() + ":" + std::to_string(n) + ": not key=value");
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (value.rfind("@/", 0) == 0) value = (file.parent_path() / value.substr(2)).lexically_normal().string();
        if (key == "version") c.version = value;
        else if (key == "cc") c.cc = value;
        else if (key == "cxx") c.cxx = value;
        else if (key == "prelude") c.prelude = value;
        else if (key == "include") c.include.push_back(value);
        else if (key == "cflag") c.cflags.push_back(value);
        else if (key == "cxxflag") c.cxxflags.push_back(value);
        else if (key == "lib") c.libs.push_back(value);
        else if (key == "page" && web) c.page = value;
        else if (key == "env" && web && value.find('=') != std::string::npos)
            setenv(value.substr(0, value.find('=')).c_str(), value.substr(value.find('=') + 1).c_str(), 0);
        else fail(file.string() + ":" + std::to_string(n) + ": unknown key '" + key + "'");
    }
    if (c.cc.empty() || c.cxx.empty() || c.prelude.empty()) fail(file.string() + ": cc, cxx or prelude missing");
    return c;
}

bool verbose() {
    const char* v = std::getenv("KEWO_CC_VERBOSE");
    return v && *v && std::strcmp(v, "0") != 0;
}

// Runs a program with its arguments as they are (no shell); its status, or
// 128 + the signal that ended it. `err_to` captures its standard error;
// KEWO_CC_VERBOSE shows the command unless it is captured and not `shown`.
int run(const Args& argv, std::string* err_to = nullptr, bool shown = false) {
    if (verbose() && (!err_to || shown)) {
        for (auto& a : argv) std::cerr << (&a == &argv[0] ? "" : " ") << a;
        std::cerr << "\n";
    }
    std::vector<char*> v;
    for (auto& a : argv) v.push_back(const_cast<char*>(a.c_str()));
    v.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int pipefd[2] = {-1, -1};
    if (err_to) {
        if (pipe(pipefd) != 0) fail(std::string("pipe: ") + std::strerror(errno));
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], 2);
        posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    }
    pid_t pid = 0;
    int e = posix_spawnp(&pid, v[0], &fa, nullptr, v.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (err_to) close(pipefd[1]);
    if (e != 0) {
        if (err_to) close(pipefd[0]);
        fail("cannot run " + argv[0] + ": " + std::strerror(e));
    }
    if (err_to) {
        char buf[4096];
        ssize_t n;
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) err_to->append(buf, std::size_t(n));
        close(pipefd[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) fail(std::string("waitpid: ") + std::strerror(errno));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool has_upper(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isupper(c); });
}

// `rel` under `dir` with each part matched without regard to case where the
// exact name is not there: the file, or nothing.
std::optional<fs::path> find_file(const fs::path& dir, const std::string& rel) {
    fs::path cur = rel.size() && rel[0] == '/' ? fs::path("/") : dir;
    std::error_code ec;
    for (const auto& part : fs::path(rel).relative_path()) {
        if (part.empty()) continue;
        if (part == "." || part == ".." || fs::exists(cur / part, ec)) {
            cur /= part;
            continue;
        }
        std::string want = lower(part.string()), best;
        for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (lower(name) == want && (best.empty() || name < best)) best = name;
        }
        if (best.empty()) return std::nullopt;
        cur /= best;
    }
    if (!fs::is_regular_file(cur, ec)) return std::nullopt;
    return cur.lexically_normal();
}

// Where the compiler looks for <...> headers: ours first, then its own.
Args system_dirs(const Config& cfg, bool cxx) {
    Args dirs = cfg.include;
    std::string err;
    run({cxx ? cfg.cxx : cfg.cc, "-x", cxx ? "c++" : "c", "-E", "-v", "/dev/null"}, &err);
    std::istringstream in(err);
    std::string line;
    bool on = false;
    while (std::getline(in, line)) {
        if (line.rfind("#include <...>", 0) == 0) on = true;
        else if (line.rfind("End of search list", 0) == 0) on = false;
        else if (on && line.size() > 1 && line[0] == ' ') dirs.push_back(line.substr(1));
    }
    return dirs;
}

// ---------------------------------------------------------------- the program's names

// The header that declares each function of the C library and of the DOS
// library: a call with no #include in sight gets it, so that a pointer
// returned (getenv, farmalloc) is never cut to an int.
const std::map<std::string, std::string>& header_of() {
    static const std::map<std::string, std::string> m = [] {
        std::map<std::string, std::string> r;
        const std::pair<const char*, const char*> lists[] = {
            {"stdio.h", "printf fprintf sprintf snprintf scanf sscanf fscanf vprintf vfprintf vsprintf vsnprintf "
                        "fopen freopen fdopen fclose fread fwrite fgets fputs puts gets getc putc fgetc fputc "
                        "getchar putchar ungetc fseek ftell rewind fflush remove rename tmpfile tmpnam perror "
                        "feof ferror clearerr setbuf setvbuf fileno fgetpos fsetpos flushall"},
            {"stdlib.h", "malloc calloc realloc free getenv putenv atoi atol atof strtol strtoul strtod exit "
                         "abort atexit abs labs div ldiv system qsort bsearch rand srand random randomize "
                         "itoa ltoa ultoa ecvt fcvt gcvt _exit"},
            {"string.h", "strcpy strncpy strcat strncat strcmp strncmp strlen strchr strrchr strstr strdup strtok "
                         "memcpy memmove memset memcmp memchr strerror strspn strcspn strpbrk strcoll strxfrm "
                         "strupr strlwr strrev strset strnset stricmp strcmpi strnicmp strncmpi _fmemcpy "
                         "_fmemmove _fmemset _fmemcmp _fmemchr _fstrcpy _fstrncpy _fstrcat _fstrlen _fstrcmp "
                         "_fstrchr _fstrrchr _fstrstr _fstrdup"},
            {"math.h", "sin cos tan asin acos atan atan2 sinh cosh tanh sqrt pow exp log log10 floor ceil fabs "
                       "fmod modf frexp ldexp hypot"},
            {"ctype.h", "isalpha isdigit isalnum isspace isupper islower isprint ispunct isxdigit iscntrl isgraph "
                        "isascii toupper tolower toascii"},
            {"time.h", "time clock difftime localtime gmtime mktime strftime asctime ctime"},
            {"signal.h", "signal raise"},
            {"setjmp.h", "setjmp longjmp"},
            {"alloc.h", "farmalloc farcalloc farrealloc farfree coreleft farcoreleft"},
            {"mem.h", "movmem setmem memicmp movedata"},
            {"io.h", "open close read write lseek creat access filelength tell eof setmode chsize _open unlink"},
            {"dir.h", "findfirst findnext fnsplit fnmerge getcurdir getdisk setdisk mkdir rmdir chdir getcwd"},
            {"process.h", "spawnl spawnlp spawnle spawnv spawnvp spawnve spawnvpe execl execlp execv execvp"},
            {"conio.h", "kbhit getch getche ungetch window clrscr clreol delline insline gotoxy wherex wherey "
                        "textcolor textbackground textattr highvideo lowvideo normvideo textmode _setcursortype "
                        "cprintf cputs putch cgets cscanf gettext puttext movetext gettextinfo getpass"},
            {"dos.h", "delay sound nosound sleep gettime getdate int86 int86x intdos intdosx segread geninterrupt "
                      "getvect setvect inportb outportb inport outport inp outp peek peekb poke pokeb disable "
                      "enable intr ctrlbrk getcbrk setcbrk keep getpsp harderr hardresume hardretn _chain_intr "
                      "_dos_getvect _dos_setvect _dos_getdrive _dos_setdrive _dos_gettime _dos_settime "
                      "_dos_getdate _dos_setdate _dos_findfirst _dos_findnext _dos_open _dos_creat "
                      "_dos_creatnew _dos_read _dos_write _dos_close MK_FP FP_SEG FP_OFF dostounix unixtodos "
                      "setdate settime"},
            {"bios.h", "bioskey biostime biosprint biosequip biosmemory bioscom"},
            {"graphics.h",
             "_graphfreemem _graphgetmem arc bar bar3d circle cleardevice clearviewport closegraph detectgraph "
             "drawpoly ellipse fillellipse fillpoly floodfill getarccoords getaspectratio getbkcolor getcolor "
             "getdefaultpalette getdrivername getfillpattern getfillsettings getgraphmode getimage "
             "getlinesettings getmaxcolor getmaxmode getmaxx getmaxy getmodename getmoderange getpalette "
             "getpalettesize getpixel gettextsettings getviewsettings getx gety graphdefaults grapherrormsg "
             "graphresult imagesize initgraph installuserdriver installuserfont line linerel lineto moverel "
             "moveto outtext outtextxy pieslice putimage putpixel rectangle registerbgidriver registerbgifont "
             "registerfarbgidriver registerfarbgifont restorecrtmode sector setactivepage setallpalette "
             "setaspectratio setbkcolor setcolor setfillpattern setfillstyle setgraphbufsize setgraphmode "
             "setlinestyle setpalette setrgbpalette settextjustify settextstyle setusercharsize setviewport "
             "setvisualpage setwritemode textheight textwidth"},
        };
        for (const auto& [header, names] : lists) {
            std::istringstream in(names);
            std::string n;
            while (in >> n) r.emplace(n, header);
        }
        return r;
    }();
    return m;
}

// Names the old library had that this one does not: a program calling one
// hears so from kewo-cc instead of from the linker.
bool not_emulated(const std::string& name) {
    static const char* const names[] = {
        "absread", "abswrite", "allocmem", "freemem", "setblock", "bdos", "bdosptr", "country", "dosexterr",
        "getdfree", "getfat", "getfatd", "getftime", "setftime", "getverify", "setverify", "ioctl", "parsfnm",
        "randbrd", "randbwr", "getdta", "setdta", "getswitchar", "setswitchar", "_dos_allocmem", "_dos_freemem",
        "_dos_setblock", "_dos_keep", "_dos_getdiskfree", "_dos_getfileattr", "_dos_setfileattr",
        "_dos_getftime", "_dos_setftime", "_dos_commit", "biosdisk", "_bios_disk", "_bios_keybrd",
        "_bios_printer", "_bios_serialcom", "_bios_timeofday", "_bios_equiplist", "_bios_memsize", "__emit__",
        "_OvrInitEms", "_OvrInitExt", "cwait", "farheapcheck", "farheapcheckfree", "farheapchecknode",
        "farheapfillfree", "farheapwalk", "heapcheck", "heapcheckfree", "heapchecknode", "heapfillfree",
        "heapwalk", "lock", "unlock", "sopen", "_chmod", "creatnew", "creattemp", "inportw", "outportw", "_harderr", "_hardresume", "_hardretn", "searchpath",
        "_fsopen", "_dos_getpsp", "_bios_equiplist"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// What a source tells of itself: the names it defines (functions at file
// scope, macros), the names it calls, where it first calls each, and
// whether its main is void.
struct Names {
    std::set<std::string> defined, called;
    std::map<std::string, std::pair<std::string, int>> first_call;   // name -> (file, line)
    bool void_main = false;
};

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Comments nested as the old compilers' option had them: each inner /* and
// */ is broken up, so only the outermost pair remains a comment. Lines stay.
std::string unnest_comments(const std::string& t) {
    std::string r;
    r.reserve(t.size());
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i], n = i + 1 < t.size() ? t[i + 1] : '\0';
        if (depth == 0) {
            if (quote) {
                r += c;
                if (c == '\\' && n) r += t[++i];
                else if (c == quote || c == '\n') quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
                r += c;
            } else if (c == '/' && n == '/') {
                std::size_t nl = t.find('\n', i);
                if (nl == std::string::npos) nl = t.size();
                r.append(t, i, nl - i);
                i = nl - 1;
            } else if (c == '/' && n == '*') {
                depth = 1;
                r += "/*";
                ++i;
            } else {
                r += c;
            }
        } else if (c == '/' && n == '*') {
            ++depth;
            r += "/ ";
            ++i;
            r += '*';
        } else if (c == '*' && n == '/') {
            ++i;
            if (--depth == 0) r += "*/";
            else r += "* /";
        } else {
            r += c;
        }
    }
    return r;
}

// A file-scope variable that C cannot initialise with a call (MK_FP):
// bytes [from, to) of the source become `replacement`.
struct Rewrite {
    std::size_t from, to;
    std::string replacement;
};

void scan_names(const std::string& text, const std::string& shown, Names& out,
                std::vector<Rewrite>* late_inits = nullptr, std::vector<Rewrite>* for_scope = nullptr) {
    struct Tok {
        std::string s;
        int line;
        std::size_t pos = 0;
    };
    std::vector<Tok> toks;
    int line = 1;
    bool line_start = true;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i], n = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n') {
            ++line;
            line_start = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '/' && n == '*') {
            std::size_t e = text.find("*/", i + 2);
            e = e == std::string::npos ? text.size() : e + 2;
            line += int(std::count(text.begin() + long(i), text.begin() + long(e), '\n'));
            i = e;
            continue;
        }
        if (c == '/' && n == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '#' && line_start) {
            // A directive: #define NAME is the program's own; the rest is skipped.
            std::size_t e = i;
            while (e < text.size() && text[e] != '\n') {
                if (text[e] == '\\' && e + 1 < text.size() && text[e + 1] == '\n') ++line, ++e;
                ++e;
            }
            std::string d = text.substr(i + 1, e - i - 1);
            std::size_t k = d.find_first_not_of(" \t");
            if (k != std::string::npos && d.compare(k, 6, "define") == 0) {
                k = d.find_first_not_of(" \t", k + 6);
                std::size_t m = k;
                while (m < d.size() && ident_char(d[m])) ++m;
                if (k != std::string::npos && m > k) out.defined.insert(d.substr(k, m - k));
            }
            i = e;
            continue;
        }
        line_start = false;
        if (c == '"' || c == '\'') {
            std::size_t e = i + 1;
            while (e < text.size() && text[e] != c && text[e] != '\n') e += text[e] == '\\' ? 2 : 1;
            i = std::min(text.size(), e + 1);
            toks.push_back({"\"", line, i});
            continue;
        }
        if (ident_start(c)) {
            std::size_t e = i;
            while (e < text.size() && ident_char(text[e])) ++e;
            toks.push_back({text.substr(i, e - i), line, i});
            i = e;
            continue;
        }
        if (c == ':' && n == ':') {
            toks.push_back({"::", line, i});
            i += 2;
            continue;
        }
        if (c == '-' && n == '>') {
            toks.push_back({"->", line, i});
            i += 2;
            continue;
        }
        toks.push_back({std::string(1, c), line, i});
        ++i;
    }

    // C++ before the standard: a variable declared in a for statement is
    // seen after the loop, to the end of the enclosing block. Where the
    // program uses it there, the declaration moves before the loop:
    // "for (int i = 0; ..." becomes "int i = 0; for (; ...", on its line.
    if (for_scope) {
        auto match = [&](std::size_t open, const char* o, const char* c) {
            int d = 0;
            for (std::size_t k = open; k < toks.size(); ++k) {
                if (toks[k].s == o) ++d;
                else if (toks[k].s == c && --d == 0) return k;
            }
            return toks.size();
        };
        for (std::size_t i = 1; i + 2 < toks.size(); ++i) {
            const std::string& before = toks[i - 1].s;
            if (toks[i].s != "for" || toks[i + 1].s != "(" || (before != ";" && before != "{" && before != "}"))
                continue;
            // The init: words, then NAME, then = or ;, at the parenthesis' own level.
            std::size_t k = i + 2, idents = 0;
            while (k < toks.size() && (ident_start(toks[k].s[0]) || toks[k].s == "*" || toks[k].s == "&" ||
                                       toks[k].s == "::")) {
                if (ident_start(toks[k].s[0])) ++idents;
                ++k;
            }
            if (idents < 2 || k >= toks.size() || (toks[k].s != "=" && toks[k].s != ";") ||
                !ident_start(toks[k - 1].s[0]))
                continue;
            const std::string name = toks[k - 1].s;
            std::size_t semi = k;
            for (int paren = 0; semi < toks.size(); ++semi) {
                if (toks[semi].s == "(" || toks[semi].s == "{") ++paren;
                else if (toks[semi].s == ")" || toks[semi].s == "}") --paren;
                else if (paren == 0 && (toks[semi].s == ";" || toks[semi].s == ",")) break;
            }
            if (semi >= toks.size() || toks[semi].s != ";") continue;
            std::size_t close = match(i + 1, "(", ")");
            if (close + 1 >= toks.size()) continue;
            std::size_t end;   // the body's last token
            if (toks[close + 1].s == "{") end = match(close + 1, "{", "}");
            else {
                // A statement without braces: to its first ; (enough to tell
                // whether the name is used after it; moving it when only an
                // else uses it does no harm).
                end = close + 1;
                for (int d = 0; end < toks.size(); ++end) {
                    if (toks[end].s == "(" || toks[end].s == "{") ++d;
                    else if (toks[end].s == ")" || toks[end].s == "}") --d;
                    else if (d == 0 && toks[end].s == ";") break;
                }
            }
            // Used after the loop, before its block ends?
            bool used = false;
            for (std::size_t u = end + 1, d = 0; u < toks.size() && !used; ++u) {
                if (toks[u].s == "{") ++d;
                else if (toks[u].s == "}" && d-- == 0) break;
                used = toks[u].s == name && toks[u - 1].s != "." && toks[u - 1].s != "->";
            }
            if (!used) continue;
            std::size_t from = toks[i].pos, init = toks[i + 2].pos, to = toks[semi].pos + 1;
            std::string decl = text.substr(init, toks[semi].pos - init);
            if (decl.find('\n') != std::string::npos) continue;
            for_scope->push_back({from, to, decl + "; for (;"});
        }
    }

    int depth = 0;
    std::size_t statement = 0;   // the first token of the file-scope statement
    for (std::size_t i = 0; i < toks.size(); ++i) {
        const std::string& s = toks[i].s;
        if (depth == 0 && (s == ";" || s == "}")) statement = i + 1;
        if (late_inits && depth == 0 && s == "=" && i > statement && ident_start(toks[i - 1].s[0]) &&
            toks[statement].s != "typedef" && toks[statement].s != "extern") {
            // NAME = EXPR ; with MK_FP in EXPR, no braces and no other declarator.
            std::size_t j = i + 1;
            int paren = 0;
            bool far_ptr = false, simple = true;
            for (; j < toks.size(); ++j) {
                const std::string& t = toks[j].s;
                if (t == "(") ++paren;
                else if (t == ")") --paren;
                else if (t == "{" || t == "}" || (t == "," && paren == 0)) simple = false;
                else if (t == ";" && paren == 0) break;
                far_ptr = far_ptr || t == "MK_FP";
                if (!simple) break;
            }
            if (far_ptr && simple && j < toks.size()) {
                const std::string& name = toks[i - 1].s;
                std::string expr = text.substr(toks[i].pos + 1, toks[j].pos - toks[i].pos - 1);
                std::replace(expr.begin(), expr.end(), '\n', ' ');   // the lines stay where they were
                late_inits->push_back({toks[i].pos, toks[j].pos + 1,
                                       "; static void __attribute__((constructor)) kewo_init_" + name +
                                           "(void) { " + name + " =" + expr + "; }" +
                                           std::string(std::size_t(std::count(text.begin() + long(toks[i].pos),
                                                                              text.begin() + long(toks[j].pos), '\n')),
                                                       '\n')});
            }
        }
        if (s == "{") ++depth;
        else if (s == "}") depth = std::max(0, depth - 1);
        if (!ident_start(s[0]) || i + 1 >= toks.size() || toks[i + 1].s != "(") continue;
        const std::string prev = i ? toks[i - 1].s : "";
        if (prev == "." || prev == "->" || prev == "::") continue;
        bool definition = false;
        if (depth == 0) {
            // NAME ( ... ) followed by { or by K&R parameter declarations.
            int paren = 0;
            std::size_t j = i + 1;
            for (; j < toks.size(); ++j) {
                if (toks[j].s == "(") ++paren;
                else if (toks[j].s == ")" && --paren == 0) break;
            }
            if (j + 1 < toks.size()) {
                const std::string& after = toks[j + 1].s;
                definition = after == "{" || (ident_start(after[0]) && after != "__attribute__" && after != "const" &&
                                              after != "throw" && after != "noexcept" && after != "override");
            }
            if (definition && s == "main") {
                // void main, with the old compilers' empty words between if any
                std::size_t b = i;
                while (b > 0 && (toks[b - 1].s == "far" || toks[b - 1].s == "near" || toks[b - 1].s == "cdecl" ||
                                 toks[b - 1].s == "pascal" || toks[b - 1].s == "_cdecl" || toks[b - 1].s == "__cdecl" ||
                                 toks[b - 1].s == "huge"))
                    --b;
                out.void_main = out.void_main || (b > 0 && toks[b - 1].s == "void");
            }
        }
        if (definition) {
            out.defined.insert(s);
        } else {
            out.called.insert(s);
            out.first_call.emplace(s, std::make_pair(shown, toks[i].line));
        }
    }
}

// Makes the cleaned copies of a source and of the program's own headers.
class Preparer {
public:
    Preparer(const Config& cfg, fs::path area, Args user_dirs, bool cxx, bool nested)
        : cfg_(cfg), area_(std::move(area)), user_dirs_(std::move(user_dirs)), cxx_(cxx), nested_(nested) {}

    // The copy of `file` (at `out` when given), or nothing when it cannot be
    // read: the compiler then reads the original and says why not.
    std::optional<fs::path> prepare(const fs::path& file, const std::string& shown, fs::path out = {}) {
        std::error_code ec;
        fs::path key = fs::weakly_canonical(file, ec);
        if (ec) key = fs::absolute(file);
        if (auto it = done_.find(key); it != done_.end()) return it->second;
        if (!fs::is_regular_file(file, ec)) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (out.empty()) out = area_ / ("f" + std::to_string(++count_)) / file.filename();
        fs::create_directories(out.parent_path());
        done_[key] = out;
        deps_.push_back(fs::absolute(file).lexically_normal());
        copies_.push_back({out.string(), deps_.back().string()});

        // DOS stopped reading a text file at Ctrl+Z.
        if (auto z = text.find('\x1a'); z != std::string::npos) text.resize(z);
        if (!text.empty() && text.back() != '\n') text += '\n';
        if (nested_) text = unnest_comments(text);
        // Inline assembly becomes C on the pseudo-registers first.
        auto asm_c = kewo::asm2c::translate(text, shown);
        for (const auto& e : asm_c.errors) std::cerr << shown << ":" << e.line << ": error: " << e.message << "\n";
        if (!asm_c.errors.empty()) fail(shown + ": inline assembly that cannot be translated");
        text = std::move(asm_c.text);
        bool top = depth_++ == 0;
        // C takes no call in a file-scope initialiser: such a variable gets
        // its value before main, as the old compilers' far pointers had it.
        std::vector<Rewrite> late;
        scan_names(text, shown, names_, cxx_ ? nullptr : &late, cxx_ ? &late : nullptr);
        std::sort(late.begin(), late.end(), [](const Rewrite& a, const Rewrite& b) { return a.from < b.from; });
        for (auto it = late.rbegin(); it != late.rend(); ++it)
            text.replace(it->from, it->to - it->from, it->replacement);

        std::string result = "#line 1 \"" + escape(shown) + "\"\n";
        fs::path here = file.parent_path();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t nl = text.find('\n', pos);
            std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
            result += rewrite(text.substr(pos, end - pos), here);
            pos = end;
        }
        --depth_;
        if (top) result = prologue() + result + epilogue();
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        o << result;
        if (!o) fail("cannot write " + out.string());
        return out;
    }

    const std::vector<fs::path>& deps() const { return deps_; }
    const Names& names() const { return names_; }
    // (copy, original) for every file copied.
    const std::vector<std::pair<std::string, std::string>>& copies() const { return copies_; }

private:
    // Before the source: the names it defines itself (the DOS headers leave
    // those to it), the headers of the library functions it calls, so that
    // each is known with its prototype, and a void main under another name.
    std::string prologue() const {
        std::string r;
        for (const auto& n : names_.defined) r += "#define KEWO_OWN_" + n + " 1\n";
        std::set<std::string> headers;
        for (const auto& n : names_.called) {
            auto it = header_of().find(n);
            if (it != header_of().end() && !names_.defined.count(n)) headers.insert(it->second);
        }
        for (const auto& h : headers) r += "#include <" + h + ">\n";
        // Known by name, so that the one line about them comes from the link.
        for (const auto& n : names_.called)
            if (not_emulated(n) && !names_.defined.count(n))
                r += cxx_ ? "extern \"C\" int " + n + "(...);\n" : "extern int " + n + "();\n";
        if (names_.void_main) r += "#define main kewo_void_main\n";
        return r;
    }

    // After it: a void main ends with status 0, as on DOS.
    std::string epilogue() const {
        if (!names_.void_main) return {};
        return "#undef main\n"
               "typedef void (*kewo_void_main_type)(int, char **, char **);\n"
               "int main(int argc, char **argv, char **envp) {\n"
               "    kewo_void_main_type volatile program = (kewo_void_main_type)kewo_void_main;\n"
               "    program(argc, argv, envp);\n"
               "    return 0;\n"
               "}\n";
    }

    static std::string escape(const std::string& s) {
        std::string r;
        for (char c : s) {
            if (c == '\\' || c == '"') r += '\\';
            r += c;
        }
        return r;
    }

    // An #include line with its name resolved; any other line as it is.
    std::string rewrite(const std::string& line, const fs::path& here) {
        auto ws = [&](std::size_t i) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            return i;
        };
        std::size_t i = ws(0);
        if (i >= line.size() || line[i] != '#') return line;
        i = ws(i + 1);
        if (line.compare(i, 7, "include") != 0) return line;
        i += 7;
        if (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
            return line;   // include_next and the like
        i = ws(i);
        if (i >= line.size() || (line[i] != '"' && line[i] != '<')) return line;
        char open = line[i], close = open == '"' ? '"' : '>';
        std::size_t j = line.find(close, i + 1);
        if (j == std::string::npos) return line;
        auto name = resolve(line.substr(i + 1, j - i - 1), open == '"', here);
        if (!name) return line;
        return line.substr(0, i) + *name + line.substr(j + 1);
    }

    std::optional<std::string> resolve(const std::string& written, bool quoted, const fs::path& here) {
        std::string name = written;
        std::replace(name.begin(), name.end(), '\\', '/');
        Args dirs;
        if (quoted) dirs.push_back(here.empty() ? "." : here.string());
        dirs.insert(dirs.end(), user_dirs_.begin(), user_dirs_.end());
        for (const auto& d : dirs)
            if (auto f = find_file(d, name))
                if (auto copy = prepare(*f, f->string())) return "\"" + copy->string() + "\"";

        // A system header: only a name in another case or with \ needs help.
        if (name == written && !has_upper(name)) return std::nullopt;
        if (!sys_) sys_ = system_dirs(cfg_, cxx_);
        std::string o = quoted ? "\"" : "<", c = quoted ? "\"" : ">";
        std::error_code ec;
        for (const auto& d : *sys_)
            if (fs::is_regular_file(fs::path(d) / name, ec)) return o + name + c;
        for (const auto& d : *sys_)
            if (auto f = find_file(d, name)) return o + f->lexically_relative(d).string() + c;
        return o + name + c;
    }

    const Config& cfg_;
    fs::path area_;
    Args user_dirs_;
    bool cxx_;
    bool nested_;
    int depth_ = 0;
    Names names_;
    std::optional<Args> sys_;
    std::map<fs::path, fs::path> done_;
    std::vector<fs::path> deps_;
    std::vector<std::pair<std::string, std::string>> copies_;
    int count_ = 0;
};

// A temporary directory that goes away with the run.
struct TempDir {
    fs::path path;
    TempDir() {
        const char* t = std::getenv("TMPDIR");
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/kewo-cc.XXXXXX";
        if (!mkdtemp(tmpl.data())) fail("cannot make a temporary directory: " + std::string(std::strerror(errno)));
        path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

enum class Lang { none, c, cxx, other };

Lang by_name(const std::string& file) {
    std::string ext = lower(fs::path(file).extension().string());
    if (ext == ".c") return Lang::c;
    if (ext == ".cpp" || ext == ".cc" || ext == ".cxx" || ext == ".c++" || ext == ".cp") return Lang::cxx;
    return Lang::other;
}

Args split_words(const char* s) {
    Args r;
    std::istringstream in(s ? s : "");
    std::string w;
    while (in >> w) r.push_back(w);
    return r;
}

void usage(std::ostream& o) {
    o << "Usage: kewo-cc [options] SOURCE... [-o PROGRAM]\n"
         "Builds a program written for the DOS compilers of its time, as it stands, against\n"
         "the KEWO toolkit and its emulated PC.\n"
         "\n"
         "  SOURCE       .c/.C as C (gnu89, old forms as warnings), .cpp/.CPP/.cc/.cxx as C++\n"
         "               (-fpermissive); .o, .a and anything else go to the linker\n"
         "  -o FILE      the program (default a.out), or the object with -c\n"
         "  -c, -S, -E   compile, compile to assembler, or preprocess only\n"
         "  -I DIR       also look there for headers, without regard to case\n"
         "  -x c|c++|none  the language of the sources that follow\n"
         "  --nested-comments  a comment may hold comments, as the old compilers' option had it\n"
         "  --model=NAME tiny, small, medium, compact, large (the default) or huge: the\n"
         "               macro __LARGE__ and the like that a program's guards test\n"
         "  --web        a web page: -o DIR gets index.html and the program's .js, .wasm\n"
         "               and worker script (serve it with kewo-serve DIR)\n"
         "  --files PATH...  with --web: files and folders put on the page's drive C:\n"
         "               (the paths up to the next option)\n"
         "  --version    the version; --help: this text\n"
         "Any other option goes to the compiler (-D, -U, -O, -g, -W..., -f...) or to the\n"
         "linker (-l, -L, -Wl,...). Environment: KEWO_CC_EXTRA_FLAGS, words put before the\n"
         "DOS settings (which take precedence); KEWO_CC_VERBOSE=1 shows the commands run.\n"
         "Sources may have CR LF lines and a final Ctrl+Z; #include names are matched\n"
         "without regard to case, with \\ read as /; strings keep their code-page-437 bytes.\n"
         "A library function called without its header still has its prototype; a\n"
         "program's own definition of a library name wins; void main ends with status 0;\n"
         "the program's file names are DOS paths (drives of KEWO_DRIVES, C=. by default).\n";
}

std::string make_escape(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == ' ' || c == '#' || c == '\\') r += '\\';
        if (c == '$') r += '$';
        r += c;
    }
    return r;
}

// A depfile the compiler wrote names the copies: it must name the user's files.
void fix_depfile(const std::string& file, const std::vector<std::pair<std::string, std::string>>& copies) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const auto& [copy, original] : copies)
        for (std::size_t at = 0; (at = text.find(copy, at)) != std::string::npos;) {
            std::string to = make_escape(original);
            text.replace(at, copy.size(), to);
            at += to.size();
        }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct Source {
    std::string file;
    Lang lang;
};

// Where -MD, -MMD or -MF put the compiler's dependency file, if anywhere.
std::optional<std::string> depfile_of(const Args& flags, const std::string& obj, const std::string& stop) {
    bool asked = false;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] == "-MF" && i + 1 < flags.size()) return flags[i + 1];
        if (flags[i].rfind("-MF", 0) == 0 && flags[i].size() > 3) return flags[i].substr(3);
        asked = asked || flags[i] == "-MD" || flags[i] == "-MMD";
    }
    if (!asked || obj.empty() || stop != "-c") return std::nullopt;
    return fs::path(obj).replace_extension(".d").string();
}

// The program's own file calls read DOS paths (src/pc/doslib/wrap.cpp).
const char* const wrapped[] = {"fopen", "freopen", "open", "creat", "access", "stat", "remove",
                               "unlink", "rename", "mkdir", "rmdir", "chdir", "getcwd"};

std::string upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The memory models the old compilers knew, by name or by their -m letter.
std::string model_name(const std::string& m) {
    static const std::pair<const char*, const char*> models[] = {
        {"t", "tiny"}, {"s", "small"}, {"m", "medium"}, {"c", "compact"}, {"l", "large"}, {"h", "huge"}};
    std::string l = lower(m);
    for (const auto& [letter, name] : models)
        if (l == letter || l == name) return name;
    fail("--model=" + m + ": tiny, small, medium, compact, large or huge");
}

// The linker's messages with the user's names in them: an undefined name
// the old library had becomes one line at the call; other lines name the
// sources in place of the temporary objects.
void report_link(const std::string& err, const std::map<std::string, std::pair<std::string, int>>& calls,
                 const std::map<std::string, std::string>& object_of) {
    std::istringstream in(err);
    std::string line;
    std::set<std::string> told;
    std::vector<std::string> kept;
    std::string context;   // the last "in function" line, shown before what it introduces
    bool other_errors = false;
    auto sources = [&](std::string l) {
        for (const auto& [source, obj] : object_of)
            for (std::size_t k; !obj.empty() && (k = l.find(obj)) != std::string::npos;) l.replace(k, obj.size(), source);
        return l;
    };
    while (std::getline(in, line)) {
        if (line.find(": in function ") != std::string::npos) {
            context = sources(line);
            continue;
        }
        std::size_t at = line.find("undefined reference to ");
        if (at != std::string::npos) {
            std::size_t b = at + 23;
            while (b < line.size() && !ident_start(line[b])) ++b;   // past `, ' or a locale's quote
            std::size_t e = b;
            while (e < line.size() && ident_char(line[e])) ++e;
            std::string name = line.substr(b, e - b);
            if (not_emulated(name)) {
                if (told.insert(name).second) {
                    auto c = calls.find(name);
                    std::string where = c == calls.end() ? std::string("kewo-cc")
                                                         : c->second.first + ":" + std::to_string(c->second.second);
                    std::cerr << where << ": " << name << ": not part of the DOS library here\n";
                }
                continue;
            }
        }
        // gcc says "ld returned", clang "linker command failed".
        if (line.find("ld returned") != std::string::npos || line.find("linker command failed") != std::string::npos) {
            if (other_errors || told.empty()) kept.push_back(line);
            continue;
        }
        other_errors = true;
        if (!context.empty()) kept.push_back(context);
        context.clear();
        kept.push_back(sources(line));
    }
    for (const auto& l : kept) std::cerr << l << "\n";
}

// --web: DIR/NAME.js, .wasm and .worker.js, the files for drive C: in
// NAME.data, and DIR/index.html that loads them; NAME is the first source's.
int link_page(const Config& cfg, Args link, const std::vector<Source>& sources, const Args& files,
              const std::string& output, const std::map<std::string, std::pair<std::string, int>>& calls,
              const std::map<std::string, std::string>& object_of) {
    if (output.empty()) fail("--web needs -o DIR, the folder the page is written to");
    std::string name = sources.empty() ? "program" : fs::path(sources.front().file).stem().string();
    std::error_code ec;
    fs::create_directories(output, ec);
    if (ec || !fs::is_directory(output)) fail(output + ": cannot make the folder: " + ec.message());
    for (const auto& f : files) {
        if (!fs::exists(f)) fail("--files: " + f + ": no such file or folder");
        std::string base = fs::path(f).lexically_normal().filename().string();
        if (base.empty() || base == ".") base = fs::absolute(f).lexically_normal().filename().string();
        // A folder's contents go on the drive under its own name, a file at the root.
        link.insert(link.end(), {"--preload-file", f + "@/" + base});
    }
    link.insert(link.end(), {"-o", (fs::path(output) / (name + ".js")).string()});
    std::string err;
    int st = run(link, &err, true);
    report_link(err, calls, object_of);
    if (st) return st;
    std::ifstream in(cfg.page, std::ios::binary);
    if (!in) fail("cannot read the page's template " + cfg.page);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at; (at = page.find("@NAME@")) != std::string::npos;) page.replace(at, 6, name);
    std::ofstream out(fs::path(output) / "index.html", std::ios::binary | std::ios::trunc);
    out << page;
    if (!out.flush()) fail("cannot write " + (fs::path(output) / "index.html").string());
    return 0;
}

int driver(const Args& args) {
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        usage(std::cout);
        return 0;
    }
    bool web = std::find(args.begin(), args.end(), "--web") != args.end();
    Config cfg = load_config(web);
    Args files;   // --web --files
    std::vector<Source> sources;
    Args compile_flags, link_flags, both_flags, user_dirs;
    std::vector<std::pair<bool, std::string>> inputs;   // (is a source, name) in command order
    std::string output, stop;   // stop: "", "-c", "-S" or "-E"
    Lang forced = Lang::none;
    bool nested = false;
    std::string model = "large";

    static const Args compile_pair = {"-D", "-U", "-include", "-iquote", "-isystem", "-idirafter", "-MF", "-MT", "-MQ", "-imacros"};
    static const Args link_pair = {"-L", "-l", "-Xlinker"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size()) fail("missing argument after " + a);
            return args[++i];
        };
        auto in = [&](const Args& set) { return std::find(set.begin(), set.end(), a) != set.end(); };
        if (a == "--version") {
            std::cout << "kewo-cc " << cfg.version << " (KEWO for Linux)\nC compiler: " << cfg.cc
                      << "\nC++ compiler: " << cfg.cxx << "\n";
            return 0;
        } else if (a == "--web") {
        } else if (a == "--files") {
            if (!web) fail("--files is for --web pages");
            while (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') files.push_back(args[++i]);
            if (files.empty()) fail("--files: no paths");
        } else if (a == "--nested-comments") {
            nested = true;
        } else if (a.rfind("--model=", 0) == 0) {
            model = model_name(a.substr(8));
        } else if (a == "-o") {
            output = next();
        } else if (a.rfind("-o", 0) == 0 && a.size() > 2) {
            output = a.substr(2);
        } else if (a == "-c" || a == "-S" || a == "-E") {
            stop = a;
        } else if (a == "-x") {
            const std::string& l = next();
            if (l == "c") forced = Lang::c;
            else if (l == "c++") forced = Lang::cxx;
            else if (l == "none") forced = Lang::none;
            else fail("-x " + l + ": only c, c++ and none are known");
        } else if (a == "-I") {
            user_dirs.push_back(next());
            compile_flags.insert(compile_flags.end(), {"-I", user_dirs.back()});
        } else if (a.rfind("-I", 0) == 0) {
            user_dirs.push_back(a.substr(2));
            compile_flags.push_back(a);
        } else if (in(compile_pair)) {
            compile_flags.push_back(a);
            compile_flags.push_back(next());
        } else if (in(link_pair)) {
            link_flags.push_back(a);
            link_flags.push_back(next());
        } else if (a.rfind("-D", 0) == 0 || a.rfind("-U", 0) == 0 || a.rfind("-std=", 0) == 0 ||
                   a.rfind("-M", 0) == 0 || a.rfind("-include", 0) == 0) {
            compile_flags.push_back(a);
        } else if (a.rfind("-l", 0) == 0 || a.rfind("-L", 0) == 0 || a.rfind("-Wl,", 0) == 0 ||
                   a == "-static" || a == "-shared" || a == "-rdynamic" || a == "-pie" || a == "-no-pie" ||
                   a == "-s") {
            link_flags.push_back(a);
        } else if (a.size() > 1 && a[0] == '-') {
            both_flags.push_back(a);
        } else {
            Lang l = forced != Lang::none ? forced : by_name(a);
            if (l == Lang::other) inputs.push_back({false, a});
            else {
                inputs.push_back({true, a});
                sources.push_back({a, l});
            }
        }
    }
    if (inputs.empty()) fail("no input files (see kewo-cc --help)");
    if (!stop.empty() && !output.empty() && sources.size() > 1)
        fail("-o with " + stop + " names one output, but there are " + std::to_string(sources.size()) + " sources");

    TempDir tmp;
    Args extra = split_words(std::getenv("KEWO_CC_EXTRA_FLAGS"));
    int status = 0, n = 0;
    std::map<std::string, std::string> object_of;   // source -> object, in order
    std::map<std::string, std::pair<std::string, int>> calls;   // name -> where first called
    Args objects;
    for (const auto& s : sources) {
        bool cxx = s.lang == Lang::cxx;
        fs::path area = tmp.path / ("s" + std::to_string(++n));
        Preparer prep(cfg, area, user_dirs, cxx, nested);
        auto copy = prep.prepare(s.file, s.file, area / fs::path(s.file).filename());
        std::string obj;
        if (stop.empty()) obj = (tmp.path / ("o" + std::to_string(n) + ".o")).string();
        else if (!output.empty()) obj = output;
        else if (stop != "-E") obj = fs::path(s.file).stem().string() + (stop == "-c" ? ".o" : ".s");

        Args cmd{cxx ? cfg.cxx : cfg.cc, "-x", cxx ? "c++" : "c"};
        cmd.insert(cmd.end(), extra.begin(), extra.end());
        const Args& lang_flags = cxx ? cfg.cxxflags : cfg.cflags;
        cmd.insert(cmd.end(), lang_flags.begin(), lang_flags.end());
        for (const auto& d : cfg.include) cmd.insert(cmd.end(), {"-I", d});
        cmd.push_back("-D__" + upper(model) + "__=1");
        cmd.insert(cmd.end(), {"-include", cfg.prelude});
        std::string dir = fs::path(s.file).parent_path().string();
        cmd.insert(cmd.end(), {"-iquote", dir.empty() ? "." : dir});
        cmd.insert(cmd.end(), compile_flags.begin(), compile_flags.end());
        cmd.insert(cmd.end(), both_flags.begin(), both_flags.end());
        cmd.push_back(stop.empty() ? "-c" : stop);
        cmd.push_back(copy ? copy->string() : s.file);
        if (!obj.empty()) cmd.insert(cmd.end(), {"-o", obj});
        if (int st = run(cmd)) status = status ? status : st;
        if (auto d = depfile_of(compile_flags, obj, stop)) fix_depfile(*d, prep.copies());
        object_of[s.file] = obj;
        for (const auto& [name, at] : prep.names().first_call) calls.emplace(name, at);
    }
    if (status || !stop.empty()) return status;

    Args link{cfg.cxx};
    for (const auto& [is_source, name] : inputs) link.push_back(is_source ? object_of[name] : name);
    link.insert(link.end(), link_flags.begin(), link_flags.end());
    link.insert(link.end(), both_flags.begin(), both_flags.end());
    link.insert(link.end(), cfg.libs.begin(), cfg.libs.end());
    for (const char* w : wrapped) link.push_back(std::string("-Wl,--wrap=") + w);
    link.push_back("-Wl,-u,kewo_dos_machine");
    if (!web) {
        link.insert(link.end(), {"-o", output.empty() ? "a.out" : output});
        std::string err;
        int st = run(link, &err, true);
        report_link(err, calls, object_of);
        return st;
    }
    return link_page(cfg, link, sources, files, output, calls, object_of);
}


// kewo-cc --prepare SOURCE OUT DEPFILE [-I DIR]... [--nested-comments]: the cleaned copy for a
// CMake build (kewo_add_dos_program), with a depfile of what it read.
int prepare_only(const Args& args) {
    if (args.size() < 3) fail("--prepare SOURCE OUT DEPFILE [-I DIR]... [--nested-comments]");
    Config cfg = load_config();
    Args dirs;
    bool nested = false;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--nested-comments") nested = true;
        else if (args[i] == "-I" && i + 1 < args.size()) dirs.push_back(args[++i]);
        else if (args[i].rfind("-I", 0) == 0 && args[i].size() > 2) dirs.push_back(args[i].substr(2));
        else fail("--prepare: unexpected '" + args[i] + "'");
    }
    fs::path out = args[1];
    fs::path area = out.parent_path() / (out.filename().string() + ".inc");
    std::error_code ec;
    fs::remove_all(area, ec);
    Preparer prep(cfg, area, dirs, by_name(args[0]) == Lang::cxx, nested);
    if (!prep.prepare(args[0], args[0], out)) fail(args[0] + ": " + std::strerror(errno));
    std::ofstream d(args[2], std::ios::trunc);
    d << make_escape(out.string()) << ":";
    for (const auto& p : prep.deps()) d << " \\\n  " << make_escape(p.string());
    d << "\n";
    if (!d) fail("cannot write " + args[2]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args(argv + 1, argv + argc);
    try {
        if (!args.empty() && args[0] == "--prepare") return prepare_only(Args(args.begin() + 1, args.end()));
        return driver(args);
    } catch (const Failure& f) {
        std::cerr << "kewo-cc: " << f.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "kewo-cc: " << e.what() << "\n";
        return 1;
    }
}
