#pragma once
// How a file-backed store starts: on the existing file, or on a new one (created or truncated).
enum class FileMode { open = 0, create = 1 };
