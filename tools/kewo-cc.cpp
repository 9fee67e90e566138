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

Config load_config() {
    fs::path dir = self_dir();
    fs::path file;
    for (fs::path c : {dir / "kewo-cc.conf", dir / KEWO_CC_INSTALLED_CONF}) {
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
// 128 + the signal that ended it. `err_to` captures its standard error.
int run(const Args& argv, std::string* err_to = nullptr) {
    if (verbose() && !err_to) {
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

// Makes the cleaned copies of a source and of the program's own headers.
class Preparer {
public:
    Preparer(const Config& cfg, fs::path area, Args user_dirs, bool cxx)
        : cfg_(cfg), area_(std::move(area)), user_dirs_(std::move(user_dirs)), cxx_(cxx) {}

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
        // Inline assembly becomes C on the pseudo-registers first.
        auto asm_c = kewo::asm2c::translate(text, shown);
        for (const auto& e : asm_c.errors) std::cerr << shown << ":" << e.line << ": error: " << e.message << "\n";
        if (!asm_c.errors.empty()) fail(shown + ": inline assembly that cannot be translated");
        text = std::move(asm_c.text);

        std::string result = "#line 1 \"" + escape(shown) + "\"\n";
        fs::path here = file.parent_path();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t nl = text.find('\n', pos);
            std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
            result += rewrite(text.substr(pos, end - pos), here);
            pos = end;
        }
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        o << result;
        if (!o) fail("cannot write " + out.string());
        return out;
    }

    const std::vector<fs::path>& deps() const { return deps_; }
    // (copy, original) for every file copied.
    const std::vector<std::pair<std::string, std::string>>& copies() const { return copies_; }

private:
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
         "  --version    the version; --help: this text\n"
         "Any other option goes to the compiler (-D, -U, -O, -g, -W..., -f...) or to the\n"
         "linker (-l, -L, -Wl,...). Environment: KEWO_CC_EXTRA_FLAGS, words put before the\n"
         "DOS settings (which take precedence); KEWO_CC_VERBOSE=1 shows the commands run.\n"
         "Sources may have CR LF lines and a final Ctrl+Z; #include names are matched\n"
         "without regard to case, with \\ read as /; strings keep their code-page-437 bytes.\n";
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

int driver(const Args& args) {
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        usage(std::cout);
        return 0;
    }
    Config cfg = load_config();
    std::vector<Source> sources;
    Args compile_flags, link_flags, both_flags, user_dirs;
    std::vector<std::pair<bool, std::string>> inputs;   // (is a source, name) in command order
    std::string output, stop;   // stop: "", "-c", "-S" or "-E"
    Lang forced = Lang::none;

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
    Args objects;
    for (const auto& s : sources) {
        bool cxx = s.lang == Lang::cxx;
        fs::path area = tmp.path / ("s" + std::to_string(++n));
        Preparer prep(cfg, area, user_dirs, cxx);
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
    }
    if (status || !stop.empty()) return status;

    Args link{cfg.cxx};
    for (const auto& [is_source, name] : inputs) link.push_back(is_source ? object_of[name] : name);
    link.insert(link.end(), link_flags.begin(), link_flags.end());
    link.insert(link.end(), both_flags.begin(), both_flags.end());
    link.insert(link.end(), cfg.libs.begin(), cfg.libs.end());
    link.insert(link.end(), {"-o", output.empty() ? "a.out" : output});
    return run(link);
}


// kewo-cc --prepare SOURCE OUT DEPFILE [-I DIR]...: the cleaned copy for a
// CMake build (kewo_add_dos_program), with a depfile of what it read.
int prepare_only(const Args& args) {
    if (args.size() < 3) fail("--prepare SOURCE OUT DEPFILE [-I DIR]...");
    Config cfg = load_config();
    Args dirs;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "-I" && i + 1 < args.size()) dirs.push_back(args[++i]);
        else if (args[i].rfind("-I", 0) == 0 && args[i].size() > 2) dirs.push_back(args[i].substr(2));
        else fail("--prepare: unexpected '" + args[i] + "'");
    }
    fs::path out = args[1];
    fs::path area = out.parent_path() / (out.filename().string() + ".inc");
    std::error_code ec;
    fs::remove_all(area, ec);
    Preparer prep(cfg, area, dirs, by_name(args[0]) == Lang::cxx);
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
