#pragma once
// Starting helper programs without a shell: a fixed argument vector goes to posix_spawnp, so
// no argument is ever parsed as shell syntax.

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// Runs argv (argv[0] looked up in PATH) and returns what it wrote to standard output, or
// nullopt when it could not start or did not exit with status 0.
std::optional<std::string> runForOutput(const std::vector<std::string>& argv);
// Starts argv in the background; false when it could not start. Finished children are
// collected by reapFinishedChildren.
bool startDetached(const std::vector<std::string>& argv);
// Collects children started by startDetached that have exited (never blocks).
void reapFinishedChildren();

} // namespace desktop
