/*
 * Turns the session benchmark's command line into SessionOptions, starting from the defaults the
 * struct declares. Each argument is matched against the option names in turn. An option that takes
 * a value reads the next argument, and small helpers convert it; anything out of form or out of
 * range throws BadArguments through fail. A list option is split on commas, each item is converted
 * the same way, and the result replaces that option's whole default list. rows() then expands the
 * lists into every combination, and usage() supplies the help text.
 */
#include "bench/session/SessionOptions.h"

#include <charconv>

namespace
{
// Inclusive bounds the parser accepts; the density bounds are cast to int below because density
// items must be whole numbers.
constexpr int minBlockSize = 16;
constexpr int maxBlockSize = 8192;
constexpr int maxInstances = 256;
constexpr float minDensity = 1.0f;
constexpr float maxDensity = 128.0f;
constexpr double maxSeconds = 3600.0;
constexpr int maxRounds = 100;

// Every parse error ends here, so a caller catches a single exception type whose what() is this
// message.
[[noreturn]] void fail (const juce::String& message)
{
    throw SessionOptions::BadArguments (message.toStdString());
}

// Splits on commas only, with no quote characters, then trims and drops empty items. "4, ,16"
// gives two items, while "," or "" leaves nothing and fails.
juce::StringArray listOf (const juce::String& option, const juce::String& text)
{
    auto items = juce::StringArray::fromTokens (text, ",", "");
    items.trim();
    items.removeEmptyStrings();
    if (items.isEmpty())
        fail (option + " needs a comma-separated list");
    return items;
}

// The whole text must be one number in range: "10s" or "" is an error, not 10 or 0.
double numberFrom (const juce::String& option, const juce::String& text, double min, double max)
{
    // Trimmed first because std::from_chars does not skip leading whitespace, and it also rejects
    // a leading '+'.
    const auto digits = text.trim().toStdString();
    auto value = 0.0;
    const auto [end, error] = std::from_chars (digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot read and reports where it stopped. The end
    // pointer must therefore reach the last character for the text to count as one number.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        fail (option + " needs a number, not '" + text + "'");
    // Written as a negated two-sided test so that a NaN, which from_chars can read from "nan" and
    // for which every comparison is false, fails too; "inf" fails as above max.
    if (!(value >= min && value <= max))
        fail (option + " takes " + juce::String (min) + " to " + juce::String (max) + ", not " + text);
    return value;
}

int wholeNumberFrom (const juce::String& option, const juce::String& text, int min, int max)
{
    // The range is checked before wholeness. For a range of 1 to 4, "9" is reported as out of
    // range, while "2.5" passes the range and is then rejected as not whole.
    const auto value = numberFrom (option, text, min, max);
    if (value != std::floor (value))
        fail (option + " needs a whole number, not '" + text + "'");
    // The cast cannot overflow, since the value already lies within the int bounds min and max.
    return static_cast<int> (value);
}

// Converts each list item with the given callback, in order; the first bad item throws and no list
// is returned.
template <typename Item, typename Convert>
std::vector<Item> itemsOf (const juce::String& option, const juce::String& text, Convert convert)
{
    std::vector<Item> items;
    for (const auto& item : listOf (option, text))
        items.push_back (convert (item));
    return items;
}

// An exact, case-sensitive match: "On", "1" or "true" is an error.
bool switchFrom (const juce::String& option, const juce::String& text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    fail (option + " takes on and off, not '" + text + "'");
}
} // namespace

SessionOptions SessionOptions::parse (const juce::StringArray& arguments)
{
    // An option that is not given keeps its default; one given twice keeps its last value.
    SessionOptions options;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto option = arguments[i];
        // Called only by options that take a value. It advances i past the value so the loop does
        // not read the value as an option. A flag followed by a stray word therefore reaches the
        // unknown-option error on that word.
        const auto value = [&]
        {
            if (i + 1 >= arguments.size())
                fail (option + " needs a value");
            return arguments[++i];
        };

        if (option == "--instances")
            options.instanceCounts = itemsOf<int> (
                option, value(),
                [&] (const juce::String& item) { return wholeNumberFrom (option, item, 1, maxInstances); });
        else if (option == "--blocks")
            options.blockSizes =
                itemsOf<int> (option, value(),
                              [&] (const juce::String& item)
                              { return wholeNumberFrom (option, item, minBlockSize, maxBlockSize); });
        else if (option == "--density")
            options.densities = itemsOf<std::optional<float>> (
                option, value(),
                [&] (const juce::String& item) -> std::optional<float>
                {
                    // "default" becomes nullopt, meaning the parameter's own default. Any other
                    // item must be a whole number from 1 to 128.
                    if (item == "default")
                        return std::nullopt;
                    return static_cast<float> (wholeNumberFrom (option, item, static_cast<int> (minDensity),
                                                                static_cast<int> (maxDensity)));
                });
        else if (option == "--input")
            options.inputs = itemsOf<SessionInstances::Input> (
                option, value(),
                [&] (const juce::String& item)
                {
                    if (item == "noise")
                        return SessionInstances::Input::noise;
                    if (item == "silence")
                        return SessionInstances::Input::silence;
                    if (item == "after-noise")
                        return SessionInstances::Input::afterNoise;
                    // fail never returns, so the lambda's return type is deduced from the three
                    // returns alone.
                    fail (option + " takes noise, silence and after-noise, not '" + item + "'");
                });
        else if (option == "--threading")
            options.threading = itemsOf<bool> (
                option, value(), [&] (const juce::String& item) { return switchFrom (option, item); });
        else if (option == "--seconds")
            options.seconds = numberFrom (option, value(), 0.1, maxSeconds);
        else if (option == "--rounds")
            options.rounds = wholeNumberFrom (option, value(), 1, maxRounds);
        else if (option == "--warm-up")
            options.warmUpSeconds = numberFrom (option, value(), 0.0, maxSeconds);
        else if (option == "--realtime")
            options.realtime = true;
        else if (option == "--stand-in")
            options.standIn = true;
        else if (option == "--calibrate")
            options.calibrate = true;
        else if (option == "--help")
            options.help = true;
        else
            fail ("unknown option '" + option + "'");
    }
    return options;
}

std::vector<SessionOptions::Row> SessionOptions::rows() const
{
    std::vector<Row> result;
    // Block size is the outermost loop and threading the innermost, so each configuration's on and
    // off rows sit side by side. The defaults give 2 × 2 × 2 × 4 × 2 = 64 rows, and a repeated
    // list item repeats rows.
    for (const auto blockSize : blockSizes)
        for (const auto& density : densities)
            for (const auto input : inputs)
                for (const auto instances : instanceCounts)
                    for (const auto multiThreading : threading)
                        result.push_back ({ instances, blockSize, density, input, multiThreading });
    return result;
}

juce::String SessionOptions::usage()
{
    return "usage: nimbra_bench_session [--instances 1,4,16,32] [--blocks 256,512] [--density default,128]\n"
           "                            [--input noise,silence] [--threading on,off] [--seconds 10]\n"
           "                            [--warm-up 1] [--rounds 1] [--realtime] [--stand-in]\n"
           "       nimbra_bench_session --calibrate [--seconds 10] [--realtime]\n"
           "Lists take any subset; every combination becomes one row. --input after-noise plays one second\n"
           "of noise at the start of the warm-up and silence after it: with a --warm-up of 30 (more than "
           "the\n"
           "second, the ten-second delay memory and the reported tail) it measures instances that fell "
           "silent.\n"
           "--rounds N measures every row N times, the rows taking turns, and pools each row's rounds, so\n"
           "that the machine's drift over the run falls on every row alike. --realtime asks for the "
           "real-time\n"
           "scheduling a host gives its audio thread. --stand-in follows every row with a stand-in load of\n"
           "known, constant cost at the row's mean block and prints their missed deadlines side by side.\n"
           "--calibrate measures a stand-in load of known cost instead of Nimbra, to check the\n"
           "measurements themselves.\n";
}
