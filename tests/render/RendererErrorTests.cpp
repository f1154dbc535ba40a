// Every refusal, run through the real executable: a one-line message naming
// the problem, exit status 2, and no file created or changed - neither OUT,
// nor the picture or state beside it, nor a temporary file, nor a folder
// render's directory.
#include "RenderTestSupport.h"

#include "processor/StateContainer.h"

namespace corvane::render::test
{
namespace
{
// One refusal: how to provoke it, the text stderr must contain, and which file must stay as it
// was.
struct ErrorCase
{
    const char* why;
    // Builds the argument list inside the scratch directory; may create files.
    std::function<std::vector<std::string> (const ScratchDirectory&)> arguments;
    const char* message;
    // The file that must not change; it is also made to exist beforehand in a
    // second run when it is a plain file name the renderer could write.
    std::string protectedName = "out.wav";
    // False in every case that protects in.wav instead of out.wav; those cases run only once.
    bool canPreexist = true;
};

void writeInput (const ScratchDirectory& dir, const std::string& name = "in.wav", int channels = 2, std::uint32_t rate = 48000)
{
    // The samples are always made for 0.1 s at 48000 Hz (4800 frames); `rate` changes only the
    // header.
    auto phrase = testPhrase (48000, 0.1);
    // Extra channels are copies of the left side, and a single channel keeps only the left.
    phrase.resize ((size_t) channels, phrase[0]);
    writeFloatWav (dir / name, phrase, rate);
}

std::vector<ErrorCase> errorCases()
{
    using Dir = const ScratchDirectory&;
    using Words = std::vector<std::string>;
    return {
        { "input missing", [] (Dir d) { return Words { d / "missing.wav", d / "out.wav" }; },
          "cannot read '", "out.wav" },
        { "input is a directory", [] (Dir d) { fs::create_directory (d / "folder.wav"); return Words { d / "folder.wav", d / "out.wav" }; },
          "folder.wav': it is a directory" },
        { "input is not audio", [] (Dir d) { writeBytes (d / "in.wav", "just some text, not a RIFF file"); return Words { d / "in.wav", d / "out.wav" }; },
          "in.wav' is not a WAV, AIFF or FLAC file" },
        { "input is a cut-off WAV header", [] (Dir d) { writeBytes (d / "in.wav", std::string ("RIFF\x10\0\0\0WAVEfmt ", 16)); return Words { d / "in.wav", d / "out.wav" }; },
          "is not a WAV, AIFF or FLAC file" },
        { "input has three channels", [] (Dir d) { writeInput (d, "in.wav", 3); return Words { d / "in.wav", d / "out.wav" }; },
          "in.wav' has 3 channels: only mono and stereo files can be rendered" },
        { "rate just below 8000 Hz", [] (Dir d) { writeInput (d, "in.wav", 2, 7999); return Words { d / "in.wav", d / "out.wav" }; },
          "has a sample rate of 7999 Hz: the plug-in runs at 8000 to 384000 Hz" },
        { "rate just above 384000 Hz", [] (Dir d) { writeInput (d, "in.wav", 1, 384001); return Words { d / "in.wav", d / "out.wav" }; },
          "has a sample rate of 384001 Hz" },
        { "unknown option", [] (Dir d) { writeInput (d); return Words { "--reverb", "big", d / "in.wav", d / "out.wav" }; },
          "unknown option '--reverb'" },
        { "unknown preset name", [] (Dir d) { writeInput (d); return Words { "--preset", "Cathedral", d / "in.wav", d / "out.wav" }; },
          "unknown preset 'Cathedral'" },
        { "preset number past the last", [] (Dir d) { writeInput (d); return Words { "--preset", "8", d / "in.wav", d / "out.wav" }; },
          "presets are numbered 0 to 7" },
        { "unknown parameter", [] (Dir d) { writeInput (d); return Words { "--set", "decay=0.5", d / "in.wav", d / "out.wav" }; },
          "unknown parameter 'decay'" },
        { "value not a number", [] (Dir d) { writeInput (d); return Words { "--set", "shift=high", d / "in.wav", d / "out.wav" }; },
          "--set shift: 'high' is not a number" },
        { "value above 1", [] (Dir d) { writeInput (d); return Words { "--set", "feedback=1.2", d / "in.wav", d / "out.wav" }; },
          "--set feedback: 1.2 is outside 0..1" },
        { "value below 0", [] (Dir d) { writeInput (d); return Words { "--set", "feedback=-0.5", d / "in.wav", d / "out.wav" }; },
          "outside 0..1" },
        { "value past its range in its unit", [] (Dir d) { writeInput (d); return Words { "--set", "shift=+13st", d / "in.wav", d / "out.wav" }; },
          "--set shift: +13st is outside -12..+12st" },
        { "a percentage past the knob's end", [] (Dir d) { writeInput (d); return Words { "--set", "diffusion=100%", d / "in.wav", d / "out.wav" }; },
          "--set diffusion: 100% is outside 0..99%" },
        { "a unit the parameter does not take", [] (Dir d) { writeInput (d); return Words { "--set", "highCut=6st", d / "in.wav", d / "out.wav" }; },
          "--set highCut: 6st: highCut takes 100..15000Hz or a normalised 0..1" },
        { "a mode the parameter does not have", [] (Dir d) { writeInput (d); return Words { "--set", "reverbMode=huge", d / "in.wav", d / "out.wav" }; },
          "--set reverbMode: 'huge' is not one of mono|bigStereo|mediumStereo|smallStereo" },
        { "automation at no time", [] (Dir d) { writeInput (d); return Words { "--at", "soon", "feedback=1", d / "in.wav", d / "out.wav" }; },
          "--at: 'soon' is not a time" },
        { "automation of an unknown parameter", [] (Dir d) { writeInput (d); return Words { "--at", "0.05", "decay=1", d / "in.wav", d / "out.wav" }; },
          "unknown parameter 'decay' in --at" },
        { "automation past --tail, nothing written beside OUT either", [] (Dir d)
          {
              writeInput (d);
              // 0.10 s of input plus a 0.50 s tail ends the render at 0.60 s, so 0.7 is refused.
              // The state and picture paths must not appear either, which the directory listing
              // checks.
              return Words { "--tail", "0.5", "--at", "0.7", "feedback=1", "--save-state", d / "s.bin", "--spectrogram", d / "s.png",
                             d / "in.wav", d / "out.wav" };
          },
          "--at 0.7 feedback=1: 0.7 is past the end of the render at 0.60 s (0.10 s input + 0.50 s --tail)" },
        { "automation past the longest tail", [] (Dir d) { writeInput (d); return Words { "--at", "1447201smp", "feedback=1", d / "in.wav", d / "out.wav" }; },
          "1447201smp is past the end of the render at 30.10 s (0.10 s input + at most 30.00 s tail)" },
        { "a ramp past --tail", [] (Dir d) { writeInput (d); return Words { "--tail", "0", "--ramp", "0..0.2", "shift=0..1", d / "in.wav", d / "out.wav" }; },
          "--ramp 0..0.2 shift=0..1: 0.2 is past the end of the render" },
        { "a ramp of a mode", [] (Dir d) { writeInput (d); return Words { "--ramp", "0..0.05", "reverbMode=mono..smallStereo", d / "in.wav", d / "out.wav" }; },
          "--ramp 0..0.05 reverbMode: a mode parameter switches, it cannot ramp; use --at" },
        { "a ramp that runs backwards", [] (Dir d) { writeInput (d); return Words { "--ramp", "0.05..0.01", "wetDry=0..1", d / "in.wav", d / "out.wav" }; },
          "--ramp 0.05..0.01 wetDry=0..1: the ramp must end after it starts" },
        { "OUT is IN", [] (Dir d) { writeInput (d); return Words { d / "in.wav", d / "in.wav" }; },
          "is the input file", "in.wav", false },
        { "OUT is IN by way of ..", [] (Dir d) { writeInput (d); fs::create_directory (d / "sub"); return Words { d / "in.wav", d / "sub/../in.wav" }; },
          "is the input file", "in.wav", false },
        { "OUT is IN through a symbolic link", [] (Dir d) { writeInput (d); fs::create_symlink (d / "in.wav", d / "link.wav"); return Words { d / "in.wav", d / "link.wav" }; },
          "is the input file", "in.wav", false },
        { "OUT is IN through a hard link", [] (Dir d) { writeInput (d); fs::create_hard_link (d / "in.wav", d / "same.wav"); return Words { d / "in.wav", d / "same.wav" }; },
          "is the input file", "in.wav", false },
        { "OUT in a missing directory", [] (Dir d) { writeInput (d); return Words { d / "in.wav", d / "nowhere/out.wav" }; },
          "nowhere' does not exist", "in.wav", false },
        { "OUT below a file", [] (Dir d) { writeInput (d); return Words { d / "in.wav", d / "in.wav/out.wav" }; },
          "is not a directory", "in.wav", false },
        { "OUT is a directory", [] (Dir d) { writeInput (d); fs::create_directory (d / "dir.wav"); return Words { d / "in.wav", d / "dir.wav" }; },
          "dir.wav': it is a directory", "in.wav", false },
        { "OUT on a file system that takes no files", [] (Dir d) { writeInput (d); return Words { d / "in.wav", "/proc/corvane-render-test.wav" }; },
          "cannot write '/proc/corvane-render-test.wav'", "in.wav", false },
        { "spectrogram in a missing directory", [] (Dir d) { writeInput (d); return Words { "--spectrogram", d / "nowhere/s.png", d / "in.wav", d / "out.wav" }; },
          "cannot write '" },
        { "save-state over the input", [] (Dir d) { writeInput (d); return Words { "--save-state", d / "in.wav", d / "in.wav", d / "out.wav" }; },
          "--save-state '" },
        { "state file missing", [] (Dir d) { writeInput (d); return Words { "--state", d / "none.bin", d / "in.wav", d / "out.wav" }; },
          "cannot read state file '" },
        { "state file from something else", [] (Dir d) { writeInput (d); writeBytes (d / "s.bin", "<MYPLUGINSETTINGS/>"); return Words { "--state", d / "s.bin", d / "in.wav", d / "out.wav" }; },
          "s.bin' is not a TarnwickCorvane state file" },
        { "state file damaged", [] (Dir d)
          {
              writeInput (d);
              // Wrapped by StateContainer, unlike the bare XML in the case above, so the message
              // expected is the plug-in's refusal and not "not a ... state file".
              const auto block = corvane::StateContainer::wrap ("<MYPLUGINSETTINGS parameter1=\"0.5\"");
              // The block's bytes are copied as they are, so any zero bytes survive.
              writeBytes (d / "s.bin", std::string (static_cast<const char*> (block.getData()), block.getSize()));
              return Words { "--state", d / "s.bin", d / "in.wav", d / "out.wav" };
          },
          "s.bin' is damaged or not from this plug-in: the plug-in refuses it" },
        // A folder render is refused whole, before its directory is made.
        { "folder: two inputs of one name", [] (Dir d)
          {
              writeInput (d, "a.wav");
              fs::create_directory (d / "sub");
              writeInput (d, "sub/a.flac");
              // a.wav and sub/a.flac differ only in directory and extension, so both would become
              // out/a.wav.
              return Words { d / "a.wav", d / "sub/a.flac", "--out-dir", d / "out" };
          },
          "a.flac' would both be rendered to '", "a.wav", false },
        { "folder: the same input twice", [] (Dir d) { writeInput (d); return Words { d / "in.wav", d / "in.wav", "--out-dir", d / "out" }; },
          "would both be rendered to '", "in.wav", false },
        { "folder: an output over its input", [] (Dir d) { writeInput (d); return Words { "--float", d / "in.wav", "--out-dir", d.get().string() }; },
          "in.wav' over the input '", "in.wav", false },
        { "folder: an output linked to another input", [] (Dir d)
          {
              writeInput (d, "a.wav");
              writeInput (d, "b.wav");
              fs::create_directory (d / "out");
              // out/a.wav, where a.wav's render would go, is a link to the input b.wav, so writing
              // it would overwrite b.wav.
              fs::create_symlink (d / "b.wav", d / "out/a.wav");
              return Words { d / "a.wav", d / "b.wav", "--out-dir", d / "out" };
          },
          "/out/a.wav' over the input '", "b.wav", false },
        { "folder: a state over an input", [] (Dir d)
          {
              writeInput (d, "a.wav");
              fs::create_directory (d / "out");
              fs::create_hard_link (d / "a.wav", d / "out/a.state");
              // In folder mode --save-state takes no file name, so a.wav is an input; its state
              // would go to out/a.state, which is a hard link to a.wav.
              return Words { "--save-state", d / "a.wav", "--out-dir", d / "out" };
          },
          "/out/a.state' over the input '", "a.wav", false },
        { "folder: --out-dir is a file", [] (Dir d) { writeInput (d); return Words { d / "in.wav", "--out-dir", d / "in.wav" }; },
          "--out-dir '", "in.wav", false },
        { "folder: --out-dir below a file", [] (Dir d) { writeInput (d); return Words { d / "in.wav", "--out-dir", d / "in.wav/renders" }; },
          "cannot make --out-dir '", "in.wav", false },
        { "folder: --out-dir where nothing can be made", [] (Dir d) { writeInput (d); return Words { d / "in.wav", "--out-dir", "/proc/corvane-render-test" }; },
          "cannot make --out-dir '/proc/corvane-render-test'", "in.wav", false },
        { "folder: unknown preset", [] (Dir d) { writeInput (d); return Words { "--preset", "Cathedral", d / "in.wav", "--out-dir", d / "out" }; },
          "unknown preset 'Cathedral'", "in.wav", false },
        { "folder: state file missing", [] (Dir d) { writeInput (d); return Words { "--state", d / "none.bin", d / "in.wav", "--out-dir", d / "out" }; },
          "cannot read state file '", "in.wav", false },
        { "folder: a picture named", [] (Dir d) { writeInput (d); return Words { "--spectrogram", d / "s.png", d / "in.wav", "--out-dir", d / "out" }; },
          "s.png' is a picture, not audio to render", "in.wav", false },
        { "folder: no jobs", [] (Dir d) { writeInput (d); return Words { "-j", "0", d / "in.wav", "--out-dir", d / "out" }; },
          "-j: '0' is not a whole number", "in.wav", false },
    };
}

// Takes a snapshot of the directory and the protected file, runs the renderer, then checks the
// form of the refusal and that nothing on disk changed.
void expectRefused (const ErrorCase& c, const ScratchDirectory& dir, const std::vector<std::string>& arguments)
{
    const auto before = dir.listing();
    const auto protectedPath = dir / c.protectedName;
    // An absent protected file reads as empty and its byte check is skipped; the listing
    // comparison still catches it being created.
    const auto protectedBytes = fs::exists (protectedPath) ? readBytes (protectedPath) : std::string();

    const auto result = runRenderer (arguments);

    EXPECT_EQ (result.status, 2);
    EXPECT_NE (result.err.find (c.message), std::string::npos) << "stderr: " << result.err;
    // rfind at position 0 tests a prefix: the message must begin with the program's name.
    EXPECT_EQ (result.err.rfind ("corvane-render: ", 0), 0u) << "stderr: " << result.err;
    // Exactly one newline, so the whole message is a single line.
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << "stderr: " << result.err;
    EXPECT_EQ (result.out, "");
    // The listing is recursive, so a temporary file or directory anywhere below the scratch
    // directory fails the case.
    EXPECT_EQ (dir.listing(), before) << "a file appeared or vanished";
    if (! protectedBytes.empty())
    {
        EXPECT_EQ (readBytes (protectedPath), protectedBytes) << c.protectedName << " changed";
    }
}

TEST (RendererErrors, RefusedWithExitStatus2AndNothingWritten)
{
    // Each case gets its own scratch directory, so files one case creates cannot affect the next.
    for (const auto& c : errorCases())
    {
        SCOPED_TRACE (c.why);
        {
            ScratchDirectory dir;
            expectRefused (c, dir, c.arguments (dir));
        }
        if (c.canPreexist)
        {
            // Again with an older OUT in place: it must come through untouched.
            ScratchDirectory dir;
            // The arguments are built first because a case may create files; the older OUT is
            // written after them, so it is part of the snapshot expectRefused takes.
            const auto arguments = c.arguments (dir);
            writeBytes (dir / c.protectedName, "an older render, to be kept");
            expectRefused (c, dir, arguments);
        }
    }
    // The /proc cases lie outside any scratch directory, so this checks separately that nothing
    // was made there.
    EXPECT_FALSE (fs::exists ("/proc/corvane-render-test.wav"));
    EXPECT_FALSE (fs::exists ("/proc/corvane-render-test"));
}

// Starts the renderer, waits (at most 20 s) until `underWay` says it is in
// the middle of its work, and interrupts it as Ctrl-C would.
RunResult interruptWhen (const std::vector<std::string>& arguments, const std::function<bool()>& underWay)
{
    RendererProcess renderer (arguments);
    if (renderer.getPid() <= 0)
    {
        ADD_FAILURE() << "the renderer did not start";
        return {};
    }
    // Polls every millisecond, up to 20000 times. SIGINT is sent even if the condition never came
    // true, and the result then shows whether the render had already finished.
    for (int i = 0; i < 20000 && ! underWay(); ++i)
        ::usleep (1000);
    ::kill (renderer.getPid(), SIGINT);
    // finish() waits for the exit and collects the captured output.
    return renderer.finish();
}

TEST (RendererErrors, InterruptedRenderLeavesNothing)
{
    // A render long enough to be caught in the middle: 20 s of input.
    ScratchDirectory dir;
    // 20 s of input is 960000 frames, written before the older OUT so that both are in the
    // snapshot.
    writeFloatWav (dir / "in.wav", testPhrase (48000, 20.0), 48000);
    writeBytes (dir / "out.wav", "an older render, to be kept");
    const auto before = dir.listing();

    // Once the temporary files exist the render is under way.
    const auto result = interruptWhen ({ "--tail", "0", "--spectrogram", dir / "s.png", dir / "in.wav", dir / "out.wav" },
                                       [&] { return dir.listing().size() != before.size(); });

    // On a machine fast enough to finish first the status is 0, and the test is skipped rather
    // than failed.
    if (result.status == 0)
        GTEST_SKIP() << "the render finished before the interrupt arrived";
    // 130 is 128 plus SIGINT's number 2, whether the renderer exits with that code or dies from
    // the signal.
    EXPECT_EQ (result.status, 130) << result.err;
    EXPECT_NE (result.err.find ("interrupted"), std::string::npos) << result.err;
    // No temporary file, picture or partial output may remain.
    EXPECT_EQ (dir.listing(), before);
    EXPECT_EQ (readBytes (dir / "out.wav"), "an older render, to be kept");
}

TEST (RendererErrors, InterruptedFolderRenderKeepsOnlyFinishedFiles)
{
    // Enough files for the interrupt to land with some done and some not.
    ScratchDirectory dir;
    fs::create_directory (dir / "in");
    // -j 2 runs two renders at once; --spectrogram with no file name asks for a picture beside
    // each output.
    std::vector<std::string> arguments { "-j", "2", "--tail", "0", "--spectrogram", "--out-dir", dir / "out" };
    writeFloatWav (dir / "in/0.wav", testPhrase (48000, 20.0), 48000);
    // One 20 s input is written once and copied to the other eleven names.
    for (int i = 0; i < 12; ++i)
    {
        const auto input = dir / ("in/" + std::to_string (i) + ".wav");
        if (i > 0)
            fs::copy_file (dir / "in/0.wav", input);
        arguments.push_back (input);
    }

    // Once the first render is complete, others are under way.
    const auto result = interruptWhen (arguments, [&] { return fs::exists (dir / "out/0.wav") || fs::exists (dir / "out/1.wav"); });

    if (result.status == 0)
        GTEST_SKIP() << "the renders finished before the interrupt arrived";
    EXPECT_EQ (result.status, 130) << result.err;
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE (result.err.find ("corvane-render: interrupted after "), std::string::npos) << result.err;
    EXPECT_NE (result.err.find (" of 12 files: the unfinished output was discarded"), std::string::npos) << result.err;
    // A folder render that is cut short prints nothing on stdout.
    EXPECT_EQ (result.out, "") << "no table for a folder render cut short";

    // Whatever is there is whole: no temporary file, and every render has
    // its picture and its full length.
    size_t renders = 0;
    for (const auto& name : dir.listing())
    {
        if (name.rfind ("out/", 0) != 0)
            continue;
        // A name under out/ that starts with '.' counts as a temporary file left behind.
        EXPECT_NE (name.substr (4, 1), ".") << name << " was left behind";
        if (fs::path (name).extension() == ".wav")
        {
            ++renders;
            // With --tail 0, every finished render is exactly its 20 s input, 960000 frames.
            EXPECT_EQ (readAudio (dir / name).length(), (size_t) 20 * 48000) << name;
            // A finished render must have its picture beside it.
            EXPECT_TRUE (fs::exists (dir / (name.substr (0, name.size() - 4) + ".png"))) << name;
        }
    }
    EXPECT_GE (renders, 1u);
    // At least one file finished, since that triggered the interrupt, and at least one did not.
    EXPECT_LT (renders, 12u);
    // The count in the message must match the number of complete renders found on disk.
    EXPECT_NE (result.err.find ("after " + std::to_string (renders) + " of 12"), std::string::npos) << result.err;
}

} // namespace
} // namespace corvane::render::test
