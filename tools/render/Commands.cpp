/*
 * Runs the parsed command's action and turns any Failure thrown beneath it into a one-line error
 * and that failure's exit status. Each action writes only to the console it is given. Rendering
 * one file resolves the settings against a plug-in instance, loads an optional saved state and
 * passes both to the render loop.
 */
#include "Commands.h"

#include "CommandFailure.h"
#include "Demo.h"
#include "FolderRender.h"
#include "HostSetup.h"
#include "Listings.h"
#include "OfflineHost.h"
#include "RenderLoop.h"

namespace corvane::render
{
namespace
{
void renderFile (const RenderOptions& options, const Console& console)
{
    OfflineHost names;
    auto job = RenderJob::fromOptions (options);
    job.settings = resolveSettings (options, names);
    const auto state = loadState (options);
    // The loaded state lives in this scope for the whole render, which receives a pointer to it,
    // or null when no state was given.
    job.state = state ? &*state : nullptr;
    render (job, console);
}
} // namespace

int runRenderer (const RenderOptions& options, const Console& console)
{
    try
    {
        switch (options.action)
        {
            case RenderOptions::Action::help: console.out << usageText(); break;
            case RenderOptions::Action::listPresets: listPresets (console); break;
            case RenderOptions::Action::listParameters: listParameters (options, console); break;
            case RenderOptions::Action::demo: runDemo (options, console); break;
            case RenderOptions::Action::render: renderFile (options, console); break;
            case RenderOptions::Action::renderFolder: renderFolder (options, console); break;
        }
    }
    catch (const Failure& failure)
    {
        console.err << "corvane-render: " << failure.message << "\n";
        return failure.status;
    }
    return exitDone;
}

} // namespace corvane::render
