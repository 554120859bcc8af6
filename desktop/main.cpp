// The papercraft binary: parses the command line and hands over to the desktop host.

#include "desktop/desktop_host.h"
#include "engine/automation.h"

#include <cstdio>

int main(int argc, char** argv) {
    desktop::DesktopOptions options;
    if (auto status = desktop::parseCommandLine(argc, argv, options)) return *status;
    // --script: the automation driver runs the file; its message (if any) goes to stderr.
    desktop::setScriptRunner([](const desktop::DesktopOptions& script, engine::GLView&) {
        engine::ScriptResult result =
            engine::AutomationDriver::getInstance()->runScriptFile(script.scriptFile, script.outDir);
        if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
        return result.status;
    });
    return desktop::runDesktop(options);
}
