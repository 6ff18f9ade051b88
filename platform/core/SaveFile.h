// Saving over what a user may have put at a path: a link (as dotfiles managers leave them), a
// device or FIFO (/dev/stdout, a pipe), a file made read-only on purpose.
#pragma once
#include <cstddef>
#include <string>

// Where a save to fileName lands: the end of its chain of symbolic links (a relative link taken
// from its own folder), else fileName itself.
std::string FollowLinks(const std::string& fileName);

// Why fileName cannot be saved, or "" when nothing is known to stop it: a folder, a read-only
// file (by its owner's write bit, so that not even root writes it), a missing folder.
std::string SaveProblem(const std::string& fileName);

// Writes size bytes as the contents of fileName. A regular file (or none) is replaced in one
// rename by a file written in its target's folder, so that a link stays a link and a save cut
// short leaves the old contents whole; the file keeps its permissions. A device or FIFO is
// written directly. Returns "" or why nothing was saved.
std::string SaveFile(const std::string& fileName, const void* data, size_t size);

// Opens fileName to be written as it goes (a recording): through its links, a regular file
// emptied, a device or FIFO as it is. Returns the descriptor, or -1 with why in reason.
int OpenForWriting(const std::string& fileName, std::string& reason);

// write() until all is out or it fails; async-signal-safe.
bool WriteFully(int fd, const void* data, size_t size);
