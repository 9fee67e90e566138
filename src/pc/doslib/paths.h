// DOS paths of programs built the DOS way: \ read as /, each part of an
// existing path found whatever its case, drive letters through KEWO_DRIVES.
#pragma once

#include <string>

namespace pc::doslib {

// The Linux path for a DOS one, or false with errno set (ENOENT for a
// drive that is not ready, ENAMETOOLONG, EFAULT for null).
bool dos_path(const char* path, std::string& out);

// Drives are numbered from 1 (A:). The current one is C: (3) at first.
int current_drive();
bool drive_ready(int drive);
bool set_current_drive(int drive);
// The current directory in DOS form ("C:\GAMES"), or the Linux path when
// it lies outside every drive.
std::string dos_cwd();
// The current directory of `drive` (0 the current one) below its root,
// without drive or leading \ ("GAMES\DATA"); false when not ready.
bool dir_of_drive(int drive, std::string& out);

// Forgets the drives read from KEWO_DRIVES, so a test can set them anew.
void drives_reset();

}  // namespace pc::doslib
