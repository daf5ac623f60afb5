/*
 * Runs the render tool through the fixture's runTool and checks what it prints and writes in three
 * situations: the parameter listing that results from stacking --state, --preset and --set; a
 * folder batch that contains one damaged file; and how the tool finds its plug-in bundle when none
 * is named. Each test builds its inputs with the fixture's file and writeAudio helpers. It then
 * runs the tool once per case and compares the exit code, the output text or the files written.
 * The listing is parsed into a map keyed by ID, so cases check values by ID and never by line
 * order.
 */
#include "RenderToolFixture.h"

#include "ql/audio/StateBlob.h"

#include <sndfile.h>

namespace
{
// Sample rate of every input written here, so the 4800-frame short input lasts a tenth of a
// second.
constexpr double rate = 48000.0;
constexpr int shortFrames = 4800;
// Relative tolerance: it is scaled by max (1, |value|), so 0.3 is checked to within 0.001 and
// 22000 to within 22.
constexpr double valueTolerance = 1.0e-3;

// One listed row without its index and ID; the ID becomes the map key.
struct ListedParameter
{
    juce::String name;
    double min;
    double max;
    juce::String unit;
    double defaultValue;
    double currentValue;
};

// Must equal the tool's header line exactly: the parser skips a line equal to it, and the test
// expects it followed by a newline.
constexpr auto listHeader = "index\tID\tname\tmin\tmax\tunit\tdefault\tvalue";

// --list-params prints a header line, then index, ID, name, range, unit, default and current
// value, tab-separated.
std::map<juce::String, ListedParameter> parseParameterList (const juce::String& output)
{
    constexpr int columns = 8;
    std::map<juce::String, ListedParameter> parameters;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", {});
        // Lines with any other number of fields, such as the tool's other messages or blank lines,
        // are dropped. A repeated ID keeps the last row.
        if (fields.size() == columns && line != listHeader)
            parameters[fields[1]] = { fields[2], fields[3].getDoubleValue(), fields[4].getDoubleValue(),
                                      fields[5], fields[6].getDoubleValue(), fields[7].getDoubleValue() };
    }
    return parameters;
}
} // namespace

using RenderToolSession = RenderToolFixture;

// --list-params is a dry run of a command line: it shows the values a render would start from
// after --state, --preset and --set, under the IDs --set takes.
TEST_F (RenderToolSession, ListParamsShowsIdsAndTheValuesACommandLineApplies)
{
    const auto input = file ("in.wav");
    writeAudio (input, noise (2, shortFrames), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto savedState = file ("saved.state");
    // Renders once with four --set values and saves the state; later cases load this state. A zero
    // tail keeps the render to the input's length.
    const auto saving = runTool ({ "--in", path (input), "--out", path (file ("out.wav")), "--tail", "0",
                                   "--set", "Density=64", "--set", "Hi-Pass Freq=200", "--set", "Dry-Wet=0.3",
                                   "--set", "Freeze=on", "--save-state", path (savedState) });
    ASSERT_EQ (saving.exitCode, 0) << saving.output;

    const auto preset = file ("thin.flavor");
    // A hand-written preset that names Freeze too, which a preset load leaves as it is.
    preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters><PARAM id=\"Density\" "
                            "value=\"100.0\"/><PARAM id=\"Length\" value=\"0.5\"/><PARAM id=\"Dry-Wet\" "
                            "value=\"0.8\"/><PARAM id=\"Freeze\" value=\"0.0\"/></Parameters>\n");

    // The plug-in's own state blob, as a host other than this tool stores it.
    const auto bareBlob = file ("bare.state");
    juce::MemoryBlock blob;
    // Writes the plug-in's own state format with only Density, so the bare-blob case must read 99
    // from it without the tool's own wrapping.
    ql::StateBlob::write (
        *juce::parseXML ("<State><Parameters><PARAM id=\"Density\" value=\"99.0\"/></Parameters>"
                         "</State>"),
        blob);
    bareBlob.replaceWithData (blob.getData(), blob.getSize());

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        std::map<juce::String, double> expected;
    };
    // Traced for the third case: Density 100 and Dry-Wet 0.8 come from the preset, and Hi-Pass
    // Freq 200 comes from the state because the preset does not name it. Length is 1.5 because
    // --set wins over the preset's 0.5. Freeze is 1.0 from the state even though the preset says
    // 0.0. With --keep-mix, Dry-Wet stays at the state's 0.3. In the last case Pitch is -7, the
    // automation's value at time 0.
    const Case cases[] = {
        { "nothing applied", {}, { { "Density", 12.0 }, { "Hi-Pass Freq", 10.0 }, { "Pitch", 0.0 } } },
        { "saved state, then --set",
          { "--state", path (savedState), "--set", "Pitch=3" },
          { { "Density", 64.0 }, { "Hi-Pass Freq", 200.0 }, { "Pitch", 3.0 } } },
        { "state, preset over it, --set over both",
          { "--state", path (savedState), "--preset", path (preset), "--set", "Length=1.5" },
          { { "Density", 100.0 },
            { "Hi-Pass Freq", 200.0 },
            { "Length", 1.5 },
            { "Dry-Wet", 0.8 },
            { "Freeze", 1.0 } } },
        { "a preset that keeps the mix",
          { "--state", path (savedState), "--preset", path (preset), "--keep-mix" },
          { { "Density", 100.0 }, { "Dry-Wet", 0.3 }, { "Freeze", 1.0 } } },
        { "the plug-in's bare state blob", { "--state", path (bareBlob) }, { { "Density", 99.0 } } },
        { "automation starts from its value at zero seconds",
          { "--set", "Density=20", "--automate", "Pitch=0:-7,1:7" },
          { { "Density", 20.0 }, { "Pitch", -7.0 } } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // A copy, so each case's argument list stays as written when --list-params is appended.
        auto arguments = testCase.arguments;
        arguments.add ("--list-params");
        const auto run = runTool (arguments);
        // An ASSERT inside the loop returns from the whole test, so a failed run skips the cases
        // after it.
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto listed = parseParameterList (run.output);
        for (const auto& [id, value] : testCase.expected)
        {
            // Checked before at() so a missing ID fails with the output shown rather than
            // throwing.
            ASSERT_TRUE (listed.contains (id)) << id << " missing from\n" << run.output;
            EXPECT_NEAR (listed.at (id).currentValue, value,
                         valueTolerance * std::max (1.0, std::abs (value)))
                << id;
        }
        // A header, then the ID --set takes beside the name the host shows, with range and unit.
        EXPECT_TRUE (run.output.contains (juce::String (listHeader) + "\n")) << run.output;
        // The ID that --set takes differs from the name the host shows; this row checks both, with
        // the range and unit, in every case.
        const auto& lowCut = listed.at ("Hi-Pass Freq");
        EXPECT_EQ (lowCut.name, "Lo-Cut Freq");
        EXPECT_EQ (lowCut.min, 10.0);
        EXPECT_EQ (lowCut.max, 22000.0);
        EXPECT_EQ (lowCut.unit, "Hz");
        EXPECT_EQ (listed.at ("Output Gain").unit, "dB");
        // The default matches the 12 that the "nothing applied" case reads as the current value.
        EXPECT_EQ (listed.at ("Density").defaultValue, 12.0);
        // The wrapper's bypass row shows "-" in its ID column, so it lands in the map under that
        // key.
        EXPECT_TRUE (listed.contains ("-")) << "the wrapper's bypass is listed without an ID";
    }
}

// A batch renders every file with the same settings, one line per file; a bad file is
// reported and skipped, the exit code says so, and the good renders are all there.
TEST_F (RenderToolSession, BatchSkipsABadFileAndKeepsEveryGoodRender)
{
    const auto inputs = file ("in");
    ASSERT_TRUE (inputs.createDirectory());
    writeAudio (inputs.getChildFile ("a.wav"), noise (2, shortFrames), rate,
                SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    writeAudio (inputs.getChildFile ("b.wav"), noise (2, shortFrames * 4), rate,
                SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // b.wav is cut short after writing, so its header claims more audio than the file holds.
    truncate (inputs.getChildFile ("b.wav"), 0.5);
    writeAudio (inputs.getChildFile ("c.flac"), noise (1, shortFrames), rate,
                SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    writeAudio (inputs.getChildFile ("d.aifc"), noise (1, shortFrames), rate,
                SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    // Not audio, so the batch counts four files, not five.
    inputs.getChildFile ("notes.txt").replaceWithText ("not audio, and not picked up from the folder");

    const auto outputs = file ("out");
    // Matches --tail 0.1 at 48000 Hz: 0.1 × 48000 = 4800 frames.
    constexpr int tailFrames = 4800;
    const auto run = runTool ({ "--in", path (inputs), "--out-dir", path (outputs), "--tail", "0.1" });

    // Exit code 2 reports a batch in which some file was skipped.
    EXPECT_EQ (run.exitCode, 2) << run.output;
    // b.wav is reported as the second of four, so files are numbered in name order and notes.txt
    // is not counted.
    EXPECT_TRUE (run.output.contains ("[2/4] " + path (inputs.getChildFile ("b.wav")) + ": skipped:"))
        << run.output;
    EXPECT_TRUE (run.output.contains ("is shorter than its header claims")) << run.output;
    EXPECT_TRUE (run.output.contains ("Rendered 3 of 4 files into " + path (outputs))) << run.output;

    juce::StringArray written;
    for (const auto& [name, bytes] : snapshot (outputs))
        written.add (name);
    // The AIFC input is written as d.wav, the FLAC input stays FLAC, and the skipped b.wav leaves
    // no file.
    EXPECT_EQ (written, juce::StringArray ({ "a.wav", "c.flac", "d.wav" }));
    EXPECT_EQ (readAudio (outputs.getChildFile ("c.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    // 4800 input frames plus 4800 tail frames give 9600.
    EXPECT_EQ (readAudio (outputs.getChildFile ("a.wav")).buffer.getNumSamples(), shortFrames + tailFrames);
}

// Without --plugin the tool loads the bundle beside itself, then the user's installed one,
// and says which.
TEST_F (RenderToolSession, FindsTheBundleBesideItselfThenTheUsersOwn)
{
    const auto home = file ("home");
    // The user's plug-in folder holds a symbolic link to the built bundle, standing for an
    // installed copy.
    const auto installed = home.getChildFile (".vst3/Nimbra.vst3");
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    ASSERT_TRUE (builtBundle().createSymbolicLink (installed, false));
    const auto emptyHome = file ("empty-home");
    ASSERT_TRUE (emptyHome.createDirectory());

    // A copy of the tool on its own has no bundle beside it.
    const auto lonelyTool = file ("bin/nimbra-render");
    ASSERT_TRUE (lonelyTool.getParentDirectory().createDirectory());
    ASSERT_TRUE (tool().copyFileTo (lonelyTool));
    ASSERT_TRUE (lonelyTool.setExecutePermission (true));

    struct Case
    {
        const char* name;
        juce::File executable;
        juce::File home;
        int exitCode;
        juce::String message;
    };
    // Beside the tool wins even with an empty home; the lonely copy finds the home bundle; with
    // neither, the run fails with exit code 2.
    const Case cases[] = {
        { "beside the tool", tool(), emptyHome, 0,
          "Plug-in: " + path (tool().getSiblingFile ("Nimbra.vst3")) },
        { "the user's installed bundle", lonelyTool, home, 0, "Plug-in: " + path (installed) },
        { "none anywhere", lonelyTool, emptyHome, 2, "no Nimbra.vst3 found" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Runs under /usr/bin/env so HOME is changed for this run only; --list-params needs no
        // audio, which keeps the search the only thing under test.
        const auto run = runTool ({ "--list-params" }, { "/usr/bin/env", "HOME=" + path (testCase.home) },
                                  testCase.executable);
        EXPECT_EQ (run.exitCode, testCase.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << run.output;
    }
}
