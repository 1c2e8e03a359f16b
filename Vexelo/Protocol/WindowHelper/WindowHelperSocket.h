#pragma once

#include <string>

namespace vexelo {

// Where the helper's local socket lives. A name holding a slash is a path already; a bare name
// goes into the user's own runtime folder (XDG_RUNTIME_DIR when it is a folder of this user that
// nobody else may enter, else a private folder of this user in /tmp), never straight into the
// shared temporary folder, where another user could take the name first. A runtime folder too long
// for a socket's name gives a short name, hashed from that folder, in the private /tmp folder.
// Empty when no private folder can be had.
std::string windowHelperSocketPath(const std::string& serviceName);

// Whether `folder` is a real folder (no link) owned by this user and closed to everyone else.
bool isPrivateUserFolder(const std::string& folder);

}  // namespace vexelo
