#include "Confinement.h"

#include "FuzzSupport.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fuzz {

namespace {

bool g_confined = false;

// Where the new root is put together; it covers this folder in the process's
// own mount namespace only. Paths below it are bound through descriptors
// opened before.
constexpr const char* kStage = "/tmp";
constexpr const char* kScratchSize = "size=256m,mode=1777";

[[noreturn]] void fail(const std::string& step) {
    std::fprintf(stderr, "fuzz confinement failed: %s: %s\n", step.c_str(), std::strerror(errno));
    std::_Exit(3);
}

void writeFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        fail("write " + path);
    ::close(fd);
}

std::string currentFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            fail("getcwd");
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string absolute(const std::string& path, const std::string& cwd) {
    return !path.empty() && path[0] == '/' ? path : cwd + '/' + path;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

bool exists(const std::string& path, struct stat* st = nullptr) {
    struct stat s {};
    const bool there = ::stat(path.c_str(), &s) == 0;
    if (st != nullptr)
        *st = s;
    return there;
}

// A path of the host that reappears at the same place in the new root.
struct Bind {
    std::string path;
    bool writable = false;
    int fd = -1; // O_PATH, opened while the host's tree is still in view
};

// The command line: relative paths made absolute, and what libFuzzer reads
// and writes. Its first corpus folder and the folder of its findings are
// written to; the dictionary and every other corpus folder are only read.
// (Other flags that name paths are not known here.)
class CommandLine {
public:
    CommandLine(int* argc, char*** argv, const std::string& cwd) {
        bool firstFolder = true;
        bool findings = false;
        for (int i = 1; i < *argc; ++i) {
            const std::string arg = (*argv)[i];
            if (arg.size() > 1 && arg[0] == '-') {
                const std::size_t eq = arg.find('=');
                const std::string name = arg.substr(0, eq);
                if (eq == std::string::npos || eq + 1 == arg.size() ||
                    (name != "-dict" && name != "-artifact_prefix" && name != "-exact_artifact_path"))
                    continue;
                const std::string full = absolute(arg.substr(eq + 1), cwd);
                (*argv)[i] = keep(name + '=' + full);
                if (name == "-dict") {
                    add(full, false);
                    continue;
                }
                findings = true;
                const std::string folder = name == "-artifact_prefix" && full.back() == '/'
                                               ? full.substr(0, full.size() - 1)
                                               : folderOf(full);
                if (exists(folder))
                    add(folder, true);
                continue;
            }
            const std::string full = absolute(arg, cwd);
            struct stat st {};
            if (!exists(full, &st))
                continue;
            (*argv)[i] = keep(full);
            // libFuzzer adds what it finds to the first folder it is given.
            add(full, firstFolder && S_ISDIR(st.st_mode) && fuzzing());
            if (S_ISDIR(st.st_mode))
                firstFolder = false;
        }
        // Without a prefix libFuzzer writes its findings to the current folder.
        if (!findings && fuzzing()) {
            args().assign(*argv, *argv + *argc);
            args().push_back(keep("-artifact_prefix=" + cwd + '/'));
            args().push_back(nullptr);
            *argv = args().data();
            *argc = static_cast<int>(args().size()) - 1;
            add(cwd, true);
        }
    }

    const std::vector<Bind>& binds() const { return binds_; }

private:
    static bool fuzzing() {
#ifdef MB_LIBFUZZER
        return true;
#else
        return false;
#endif
    }
    // The texts argv points to from now on live as long as the process.
    static char* keep(const std::string& text) {
        static std::deque<std::string> kept;
        kept.push_back(text);
        return kept.back().data();
    }
    static std::vector<char*>& args() {
        static std::vector<char*> a;
        return a;
    }
    void add(const std::string& path, bool writable) {
        for (Bind& b : binds_)
            if (b.path == path) {
                b.writable = b.writable || writable;
                return;
            }
        binds_.push_back({path, writable, -1});
    }

    std::vector<Bind> binds_;
};

void makeFolders(const std::string& path) {
    std::string at;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        at += '/' + part;
        if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST)
            fail("mkdir " + at);
    }
}

// The mount point for a bound path: a folder, or an empty file for a file.
// Below a path bound before it is there already (it is the host's own).
void makeMountPoint(const std::string& target, bool folder) {
    if (exists(target))
        return;
    if (folder) {
        makeFolders(target);
        return;
    }
    makeFolders(folderOf(target));
    const int fd = ::open(target.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("create " + target);
    ::close(fd);
}

void bindFrom(int fd, const std::string& target) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        fail("bind " + target);
}

// The flags a remount must keep: a mount inherited from a more privileged
// namespace refuses to lose them.
unsigned long keptFlags(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0)
        return 0;
    unsigned long flags = 0;
    const std::pair<unsigned long, unsigned long> map[] = {
        {ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
        {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME},
    };
    for (const auto& [st_flag, ms_flag] : map)
        if ((st.f_flag & st_flag) != 0)
            flags |= ms_flag;
    return flags;
}

// Mount points as /proc/self/mountinfo lists them, octal escapes decoded.
std::vector<std::string> mountPoints() {
    std::ifstream info("/proc/self/mountinfo");
    std::vector<std::string> points;
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        std::string decoded;
        for (std::size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                decoded += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        points.push_back(decoded);
    }
    return points;
}

bool below(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

// Every mount read-only but the writable ones: a mount is writable when the
// nearest of the bound paths above it (or it itself) is.
void remountReadOnly(const std::vector<Bind>& binds) {
    for (const std::string& point : mountPoints()) {
        std::size_t nearest = 0;
        bool keep = false;
        for (const Bind& b : binds)
            if (below(point, b.path) && b.path.size() >= nearest) {
                nearest = b.path.size();
                keep = b.writable;
            }
        if (keep)
            continue;
        const unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY | keptFlags(point);
        if (::mount(nullptr, point.c_str(), nullptr, flags, nullptr) != 0) {
            // The kernel's own masks of /proc (read-only already or empty)
            // may refuse; /proc itself is read-only by then.
            if (below(point, "/proc") && point != "/proc")
                continue;
            fail("remount read-only " + point);
        }
    }
}

void loopbackUp() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        fail("socket");
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(s, SIOCGIFFLAGS, &req) != 0)
        fail("loopback flags");
    req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
    if (::ioctl(s, SIOCSIFFLAGS, &req) != 0)
        fail("loopback up");
    ::close(s);
}

void dropCapabilities() {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        fail("no new privileges");
    for (int cap = 0; cap <= 63; ++cap)
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL)
            fail("drop from the bounding set");
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capset, &header, data) != 0)
        fail("capset");
}

void setEnvironment() {
    const std::pair<const char*, const char*> vars[] = {
        {"HOME", "/tmp/home"},
        {"TMPDIR", "/tmp"},
        {"XDG_DATA_HOME", "/tmp/home/.local/share"},
        {"XDG_CONFIG_HOME", "/tmp/home/.config"},
        {"XDG_CACHE_HOME", "/tmp/home/.cache"},
        {"XDG_RUNTIME_DIR", "/tmp/runtime"},
        // A client that waits on a connection that never comes gives up soon.
        {"MALLOWBRINE_NETWORK_TIMEOUT", "1"},
    };
    for (const auto& [name, value] : vars)
        ::setenv(name, value, 1);
    makeFolders("/tmp/home/.local/share");
    makeFolders("/tmp/home/.config");
    makeFolders("/tmp/home/.cache");
    if (::mkdir("/tmp/runtime", 0700) != 0 && errno != EEXIST)
        fail("mkdir /tmp/runtime");
    if (::chdir("/tmp/home") != 0)
        fail("chdir /tmp/home");
}

} // namespace

bool confine(int* argc, char*** argv, QString* why) {
    if (g_confined)
        return true;
    const std::string cwd = currentFolder();
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) {
        if (why != nullptr)
            *why = QStringLiteral("no namespaces of its own: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // From here on a failure ends the process: it is half-way into a world of its own.
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1");
    writeFile("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        fail("make the mounts private");

    CommandLine line(argc, argv, cwd);
    std::vector<Bind> binds = line.binds();
    for (const char* system : {"/usr", "/etc", "/proc"})
        binds.push_back({system, false, -1});
    // The top folders that merged systems keep as links into /usr.
    std::vector<std::pair<std::string, std::string>> links;
    for (const char* top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
        struct stat st {};
        if (::lstat(top, &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            std::vector<char> target(4096);
            const ssize_t len = ::readlink(top, target.data(), target.size() - 1);
            if (len <= 0)
                fail(std::string("readlink ") + top);
            links.emplace_back(top, std::string(target.data(), static_cast<std::size_t>(len)));
        } else if (S_ISDIR(st.st_mode)) {
            binds.push_back({top, false, -1});
        }
    }
    std::vector<char> exe(4096);
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0)
        fail("readlink /proc/self/exe");
    binds.push_back({std::string(exe.data(), static_cast<std::size_t>(n)), false, -1});
    const char* devices[] = {"null", "zero", "full", "random", "urandom"};
    for (const char* d : devices)
        binds.push_back({std::string("/dev/") + d, false, -1});
    for (Bind& b : binds) {
        b.fd = ::open(b.path.c_str(), O_PATH | O_CLOEXEC);
        if (b.fd < 0)
            fail("open " + b.path);
    }

    // The new root, put together over the stage folder: the memory file
    // systems first, so that a bound path below /tmp is not covered.
    const std::string root = kStage;
    if (::mount("tmpfs", root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=0755") != 0)
        fail("mount the new root");
    for (const auto& [top, target] : links)
        if (::symlink(target.c_str(), (root + top).c_str()) != 0)
            fail("symlink " + top);
    makeFolders(root + "/tmp");
    if (::mount("tmpfs", (root + "/tmp").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, kScratchSize) != 0)
        fail("mount /tmp");
    makeFolders(root + "/dev");
    if (::mount("tmpfs", (root + "/dev").c_str(), "tmpfs", MS_NOSUID | MS_NOEXEC, "size=64k,mode=0755") != 0)
        fail("mount /dev");
    for (const auto& [link, target] :
         {std::pair{"fd", "/proc/self/fd"}, std::pair{"stdin", "/proc/self/fd/0"},
          std::pair{"stdout", "/proc/self/fd/1"}, std::pair{"stderr", "/proc/self/fd/2"}})
        if (::symlink(target, (root + "/dev/" + link).c_str()) != 0)
            fail(std::string("symlink /dev/") + link);
    // A folder before what lies in it, so that no bound path is covered by another.
    std::sort(binds.begin(), binds.end(), [](const Bind& a, const Bind& b) { return a.path < b.path; });
    for (const Bind& b : binds) {
        struct stat st {};
        if (::fstat(b.fd, &st) != 0)
            fail("stat " + b.path);
        const std::string target = root + b.path;
        makeMountPoint(target, S_ISDIR(st.st_mode));
        bindFrom(b.fd, target);
        ::close(b.fd);
    }
    binds.push_back({"/tmp", true, -1});

    makeFolders(root + "/old");
    if (::chdir(root.c_str()) != 0 || ::syscall(SYS_pivot_root, ".", "old") != 0)
        fail("pivot_root");
    if (::chdir("/") != 0 || ::umount2("/old", MNT_DETACH) != 0 || ::rmdir("/old") != 0)
        fail("leave the old root");

    remountReadOnly(binds);
    loopbackUp();
    dropCapabilities();
    setEnvironment();
    g_confined = true;
    return true;
}

bool confined() {
    return g_confined;
}

void startConfinedSession(int* argc, char*** argv) {
    QString why;
    if (!confine(argc, argv, &why)) {
        skip(QStringLiteral("a session runs only confined: %1").arg(why));
        return;
    }
    ensureCoreApplication();
}

} // namespace fuzz
