#include "platform/core/SaveFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel's own bound on a chain of links.
constexpr int MaxLinks = 40;
constexpr mode_t NewFileMode = 0666;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Reason(int error) {
    return std::strerror(error);
}

// A new file beside target, "NAME.XXXXXX" as mkstemp names them, made by open() so that it has
// the permissions of any new file under the process's umask (mkstemp's are 0600).
int CreateTemporary(const std::string& target, std::string& name) {
    constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int Tries = 100;
    static std::minstd_rand random(static_cast<unsigned>(std::random_device{}()) ^
                                   static_cast<unsigned>(getpid()));
    for (int i = 0; i < Tries; ++i) {
        name = target + ".";
        for (int k = 0; k < 6; ++k)
            name += Letters[random() % (sizeof Letters - 1)];
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool Directly(const struct stat& st) {
    return !S_ISREG(st.st_mode);
}

void DropNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

} // namespace

bool WriteFully(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = write(fd, bytes, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

std::string FollowLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int i = 0; i < MaxLinks; ++i) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t size = readlink(path.c_str(), target, sizeof target - 1);
        if (size <= 0) return path;
        const std::string link(target, static_cast<size_t>(size));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return path;
}

namespace {

// What a save opens: a device or FIFO by the name given, as the kernel follows it (the links of
// /dev/stdout and /proc/self/fd/ name a pipe in words of their own, no path); else the end of
// the name's links, where the file is replaced.
std::string WriteTarget(const std::string& fileName) {
    struct stat st;
    if (stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && Directly(st)) return fileName;
    return FollowLinks(fileName);
}

} // namespace

std::string SaveProblem(const std::string& fileName) {
    const std::string target = WriteTarget(fileName);
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "it is a folder";
        if (Directly(st)) return access(target.c_str(), W_OK) == 0 ? "" : Reason(errno);
        if (!(st.st_mode & S_IWUSR)) return "it is read-only";
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return Reason(errno);
    }
    // A regular file is replaced by one made beside it: its folder must take it.
    const std::string folder = FolderOf(target);
    if (stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT) return "the folder " + folder + " does not exist";
        return Reason(errno);
    }
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (!(st.st_mode & S_IWUSR)) return "the folder " + folder + " is read-only";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return Reason(errno);
    return "";
}

std::string SaveFile(const std::string& fileName, const void* data, size_t size) {
    if (std::string problem = SaveProblem(fileName); !problem.empty()) return problem;
    const std::string target = WriteTarget(fileName);
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && Directly(st)) {
        // Without blocking: a FIFO nobody reads would hold the game.
        const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno == ENXIO ? "nothing reads from it" : Reason(errno);
        DropNonBlocking(fd);
        const bool written = WriteFully(fd, data, size);
        const int error = errno;
        const bool closed = close(fd) == 0;
        if (!written) return Reason(error);
        return closed ? "" : Reason(errno);
    }
    std::string temp;
    const int fd = CreateTemporary(target, temp);
    if (fd < 0) return Reason(errno);
    bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && WriteFully(fd, data, size) &&
              fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) return "";
    unlink(temp.c_str());
    return Reason(error);
}

int OpenForWriting(const std::string& fileName, std::string& reason) {
    reason = SaveProblem(fileName);
    if (!reason.empty()) return -1;
    const std::string target = WriteTarget(fileName);
    struct stat st;
    const bool direct = stat(target.c_str(), &st) == 0 && Directly(st);
    // A FIFO is waited on until its reader comes, as a shell's redirection would.
    const int fd =
        open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (direct ? 0 : O_CREAT | O_TRUNC),
             NewFileMode);
    if (fd < 0) reason = Reason(errno);
    return fd;
}
