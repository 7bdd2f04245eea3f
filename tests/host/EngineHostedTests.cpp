/*
 * Runs the same tremolo settings through the built VST3 bundle and through a separate engine
 * reference program, and requires bit-identical output. makeInput builds planar input.
 * processHosted loads the bundle, sets the bus layout, parameters, play head and bypass, then
 * processes the blocks one by one. processDirectly writes the input to a raw file, runs the
 * reference program on it with matching command-line options, and reads its output back. The noise
 * and bypass tests reuse these helpers and the normalising functions. They rely on the hosted
 * parameters coming in the order that parameterNames lists.
 */
#include "common/TestPaths.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iomanip>
#include <optional>
#include <set>

/*  The built bundle, loaded as a DAW loads it, must give exactly the samples that the
    engine gives when called directly. The direct engine runs in QuiveraEngineReference,
    a separate program: this test host carries JUCE's hosting build of the framework and
    the plug-in's shared code a second build of it, which cannot share one process.
*/
namespace
{
    // Index i names the same parameter here, in parameterNames and in Scenario::parameters;
    // processDirectly pairs each id with parameters[i] on the reference command line.
    const char* const parameterIds[] = { "SPEED_PARAM", "DEPTH_PARAM", "WAVEFORM_PARAM",
                                         "SMOOTHING_PARAM", "PAN_SYNC_PARAM", "TEMPO_SYNC_PARAM" };
    // processHosted compares these with the hosted parameters' names before setting any value, so
    // a reordered bundle throws instead of silently setting the wrong parameter.
    const char* const parameterNames[] = { "Speed", "Depth", "Waveform", "Smoothing", "Pan Sync", "Tempo Sync" };

    // Normalised values, as a host sends them.
    float speed (float hz)          { return (hz - 0.1f) / 19.9f; }
    // Maps 0 to 100 onto 0 to 1, e.g. 75 gives 0.75.
    float percent (float value)     { return value / 100.0f; }
    // Six waveform choices, indices 0 to 5, spread evenly over 0 to 1: index 3 gives 0.6, which
    // the hosted parameter shows as "Noise".
    float waveform (int index)      { return (float) index / 5.0f; }
    // Any value of 0.5 or more would read as on; the exact ends are sent.
    float toggle (bool on)          { return on ? 1.0f : 0.0f; }

    // Always reports playing, at a position the test advances by each block's size after
    // processing it.
    struct HostPlayHead  : public juce::AudioPlayHead
    {
        // Left empty to give the plug-in a play head with no tempo.
        std::optional<double> bpm;
        juce::int64 time = 0;

        // Builds a new PositionInfo on each call, so the current time and tempo are read whenever
        // the plug-in asks.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (time);
            info.setIsPlaying (true);
            if (bpm.has_value())
                info.setBpm (*bpm);
            return info;
        }
    };

    // One hosted-versus-direct run; parameters[6] must follow the order of parameterNames.
    struct Scenario
    {
        std::string name;
        double sampleRate;
        int inputChannels;
        // Block sizes in processing order, zero and one allowed; their sum is the length of every
        // channel.
        std::vector<int> blocks;
        float parameters[6];               // normalised, in host order
        // When false, no play head is attached and bpm is ignored, and processDirectly then sends
        // no tempo either.
        bool withPlayHead;
        std::optional<double> bpm;
        const char* expectedWaveformText;  // what the hosted parameter must show
    };

    // An empty list gives 0.
    int totalLength (const std::vector<int>& blocks)
    {
        int n = 0;
        for (auto b : blocks)
            n += b;
        return n;
    }

    /** Planar channels: a sweep on the left and a different one on the right, so that
        any mix-up of channels or samples shows.
    */
    std::vector<float> makeInput (int numChannels, int numSamples)
    {
        // Channel c's sample i sits at c * numSamples + i, the planar layout that both processing
        // paths read and write.
        std::vector<float> data ((size_t) (numChannels * numSamples));

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = (float) i;
                // A sweep whose frequency rises with t, offset by the channel number, plus a
                // ripple of at most 0.05 repeating every 11 samples; at i = 0 on channel 0 this is
                // 0 plus 0.05 * (0 - 5) / 5 = -0.05.
                data[(size_t) (channel * numSamples + i)] = 0.6f * std::sin (0.002f * t * (1.0f + 0.0004f * t) + (float) channel)
                                                          + 0.05f * (float) ((i * 7 + channel * 3) % 11 - 5) / 5.0f;
            }

        return data;
    }

    /** Runs the scenario through the built bundle in JUCE's VST3 hosting. The blocks whose
        indices are listed run with the VST3 bypass parameter on, as a host bypasses a plug-in.
    */
    std::vector<float> processHosted (const Scenario& s, const std::vector<float>& input,
                                      const std::set<size_t>& bypassedBlocks = {})
    {
        const auto numSamples = totalLength (s.blocks);
        // Dereferences the max_element result, so blocks must not be empty; the largest block sets
        // the prepared block size.
        const auto largest = *std::max_element (s.blocks.begin(), s.blocks.end());

        auto instance = PluginHost::createInstance (PluginHost::getBundleUnderTest(), s.sampleRate, largest);

        juce::AudioProcessor::BusesLayout layout;
        // A mono input bus for one input channel, otherwise stereo; the output is always stereo.
        layout.inputBuses.add (s.inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        if (! instance->setBusesLayout (layout))
            throw std::runtime_error ("the hosted plug-in refused the layout");

        const auto& parameters = instance->getParameters();
        for (int i = 0; i < 6; ++i)
        {
            if (parameters[i]->getName (100) != parameterNames[i])
                throw std::runtime_error ("unexpected parameter " + parameters[i]->getName (100).toStdString());

            // Normalised values, as the Scenario stores them.
            parameters[i]->setValue (s.parameters[i]);
        }

        // EXPECT rather than ASSERT, so a wrong label still lets the samples be compared.
        EXPECT_EQ (parameters[2]->getCurrentValueAsText(), s.expectedWaveformText) << s.name;

        HostPlayHead playHead;
        playHead.bpm = s.bpm;
        // The play head is a local, so it is detached again before the function returns.
        if (s.withPlayHead)
            instance->setPlayHead (&playHead);

        auto* bypass = instance->getBypassParameter();
        // Checked only when some block is to be bypassed, so a bundle without a bypass parameter
        // still runs the other scenarios.
        if (! bypassedBlocks.empty() && bypass == nullptr)
            throw std::runtime_error ("the hosted plug-in offers no bypass parameter");

        // Called after the layout, parameters and play head are set, so the plug-in prepares with
        // them in place.
        instance->prepareToPlay (s.sampleRate, largest);

        std::vector<float> output ((size_t) (2 * numSamples));
        // Sized to the largest block, so the setSize calls below, with reallocation avoided, only
        // shrink the visible length.
        juce::AudioBuffer<float> buffer (2, largest);
        juce::MidiBuffer midi;
        int position = 0;
        bool bypassed = false;

        for (size_t block = 0; block < s.blocks.size(); ++block)
        {
            const auto blockSize = s.blocks[block];

            // Sent only when it changes, as a host does.
            if (const auto shouldBypass = bypassedBlocks.count (block) > 0; shouldBypass != bypassed)
            {
                // bypassed starts false, so the first bypassed block sends 1 and the next
                // unbypassed one sends 0.
                bypass->setValue (shouldBypass ? 1.0f : 0.0f);
                bypassed = shouldBypass;
            }

            buffer.setSize (2, blockSize, false, false, true);
            // For mono input this leaves channel 1 silent on entry; a zero-length block copies
            // nothing and only calls processBlock.
            buffer.clear();

            for (int channel = 0; channel < s.inputChannels; ++channel)
                buffer.copyFrom (channel, 0, input.data() + channel * numSamples + position, blockSize);

            instance->processBlock (buffer, midi);

            // Both output channels are kept, even for mono input.
            for (int channel = 0; channel < 2; ++channel)
                std::copy (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize,
                           output.data() + channel * numSamples + position);

            position += blockSize;
            // Advanced after the block, so the next getPosition reports the first sample of the
            // following block.
            playHead.time += blockSize;
        }

        instance->releaseResources();
        instance->setPlayHead (nullptr);
        return output;
    }

    /** Runs the scenario through the engine directly, in QuiveraEngineReference. */
    std::vector<float> processDirectly (const Scenario& s, const std::vector<float>& input)
    {
        const auto numSamples = totalLength (s.blocks);
        // Both files are deleted when these objects go out of scope, after the output has been
        // read.
        const juce::TemporaryFile inputFile (".raw"), outputFile (".raw");

        // Raw native-endian floats in the planar layout; the reference learns the length from the
        // block list.
        if (! inputFile.getFile().replaceWithData (input.data(), input.size() * sizeof (float)))
            throw std::runtime_error ("cannot write the reference input");

        juce::StringArray blockList;
        for (auto b : s.blocks)
            blockList.add (juce::String (b));

        juce::StringArray command { TestPaths::engineReference(),
                                    "--sample-rate", juce::String (s.sampleRate),
                                    "--input-channels", juce::String (s.inputChannels),
                                    "--blocks", blockList.joinIntoString (",") };

        for (int i = 0; i < 6; ++i)
        {
            char value[32];
            std::snprintf (value, sizeof (value), "%.9g", (double) s.parameters[i]);   // exact float round trip
            command.add ("--param");
            command.add (juce::String (parameterIds[i]) + "=" + juce::String (value));
        }

        if (s.withPlayHead && s.bpm.has_value())
        {
            command.add ("--tempo");
            // 17 significant digits carry a double tempo such as 93.0 without loss.
            command.add (juce::String (*s.bpm, 17));
        }

        command.add (inputFile.getFile().getFullPathName());
        command.add (outputFile.getFile().getFullPathName());

        juce::ChildProcess reference;
        // Only standard error is captured, so the error text can be reported on failure.
        if (! reference.start (command, juce::ChildProcess::wantStdErr))
            throw std::runtime_error ("cannot start the engine reference");

        // Reads until the child closes its output, then waits at most 60 seconds for it to exit.
        const auto errors = reference.readAllProcessOutput();
        reference.waitForProcessToFinish (60000);

        if (reference.getExitCode() != 0)
            throw std::runtime_error ("the engine reference failed: " + errors.toStdString());

        juce::MemoryBlock data;
        outputFile.getFile().loadFileAsData (data);

        // Two planar channels of numSamples floats each; any other size throws before the data is
        // read.
        if (data.getSize() != (size_t) (2 * numSamples) * sizeof (float))
            throw std::runtime_error ("the engine reference wrote the wrong length");

        const auto* samples = static_cast<const float*> (data.getData());
        // Copies the samples out, since data is freed on return.
        return { samples, samples + 2 * numSamples };
    }
}

TEST (EngineHosted, TheBundleGivesExactlyTheSamplesOfTheDirectEngine)
{
    // Twelve blocks of 512, 6144 samples per channel.
    const std::vector<int> evenBlocks (12, 512);
    // 5478 samples in blocks that include 1 and 0 samples and sizes above and below 512.
    const std::vector<int> unevenBlocks { 480, 1, 333, 1024, 64, 0, 999, 512, 2048, 17 };

    // Speed is normalised as (hz - 0.1) / 19.9, so 4.5 Hz sends about 0.2211.
    const Scenario scenarios[] = {
        { "defaults (sine), no play head", 48000.0, 2, evenBlocks,
          { speed (4.5f), percent (75.0f), waveform (0), percent (30.0f), toggle (false), toggle (false) },
          false, {}, "Sine" },

        { "triangle, pan sync, full depth, no smoothing", 48000.0, 2, unevenBlocks,
          { speed (7.3f), percent (100.0f), waveform (1), percent (0.0f), toggle (true), toggle (false) },
          false, {}, "Triangle" },

        { "square, tempo sync at 128 BPM", 44100.0, 2, unevenBlocks,
          { speed (5.0f), percent (90.0f), waveform (4), percent (10.0f), toggle (false), toggle (true) },
          true, 128.0, "Square" },

        { "pulse, tempo sync at 93 BPM and pan sync", 96000.0, 2, evenBlocks,
          { speed (11.2f), percent (60.5f), waveform (5), percent (55.5f), toggle (true), toggle (true) },
          true, 93.0, "Pulse" },

        { "phasor, mono in and stereo out, pan sync", 48000.0, 1, unevenBlocks,
          { speed (2.2f), percent (80.0f), waveform (2), percent (20.0f), toggle (true), toggle (false) },
          false, {}, "Phasor" },

        { "sine, tempo sync with a play head that has no tempo", 48000.0, 2, evenBlocks,
          { speed (0.7f), percent (50.0f), waveform (0), percent (100.0f), toggle (false), toggle (true) },
          true, std::nullopt, "Sine" },
    };

    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);

        const auto numSamples = totalLength (s.blocks);
        const auto input = makeInput (s.inputChannels, numSamples);
        const auto hosted = processHosted (s, input);
        const auto direct = processDirectly (s, input);

        ASSERT_EQ (hosted.size(), direct.size());

        // Exact float equality: both paths must make the same arithmetic in the same order.
        for (size_t i = 0; i < hosted.size(); ++i)
            ASSERT_EQ (hosted[i], direct[i]) << std::setprecision (9) << "hosted " << hosted[i] << ", direct " << direct[i]
                                             << ", channel " << i / (size_t) numSamples << ", sample " << i % (size_t) numSamples;

        // And the effect did something: the output is not the input.
        EXPECT_NE (std::vector<float> (hosted.begin(), hosted.begin() + numSamples),
                   std::vector<float> (input.begin(), input.begin() + numSamples));
    }
}

TEST (EngineHosted, NoiseWithPanSyncStepsFourTimesPerCycleAndMovesBothChannelsAlike)
{
    // 40960 Hz and a tempo-synced 5 Hz (150 BPM, "1/8") make the phase step exactly 2^-13
    // per sample: every noise step lasts 2048 samples, and its crossfade the first 41.
    constexpr int stepLength = 2048;
    // The first 41 samples of each step move between levels; from sample 41 the gain must hold
    // still.
    constexpr int crossfadeLength = 41;
    // Sixteen steps of 2048 samples, one block per step, so each block starts a new step.
    constexpr int numSteps = 16;

    auto instance = PluginHost::createInstance (PluginHost::getBundleUnderTest(), 40960.0, stepLength);
    const auto& parameters = instance->getParameters();
    // Set by index in parameterNames order: depth, waveform, smoothing, pan sync, tempo sync;
    // speed stays at its default.
    parameters[1]->setValue (percent (100.0f));
    parameters[2]->setValue (waveform (3));
    parameters[3]->setValue (percent (0.0f));
    parameters[4]->setValue (toggle (true));
    parameters[5]->setValue (toggle (true));
    // ASSERT, so nothing runs on a wrong waveform.
    ASSERT_EQ (parameters[2]->getCurrentValueAsText(), "Noise");

    HostPlayHead playHead;
    playHead.bpm = 150.0;
    instance->setPlayHead (&playHead);
    instance->prepareToPlay (40960.0, stepLength);

    std::vector<float> left, right;
    juce::AudioBuffer<float> buffer (2, stepLength);
    juce::MidiBuffer midi;

    for (int step = 0; step < numSteps; ++step)
    {
        // A constant 0.5 input, refilled before each block, so output divided by 0.5 is the gain
        // itself.
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, stepLength);

        instance->processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + stepLength);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + stepLength);
        playHead.time += stepLength;
    }

    instance->releaseResources();
    instance->setPlayHead (nullptr);

    // Pan sync is on, so the left and right gains must be identical over all 32768 samples.
    EXPECT_EQ (left, right) << "both channels must get the same noise level";

    std::vector<float> plateaus;
    auto previousPlateau = 0.5f;   // gain of level 0, where the noise starts from

    for (int step = 0; step < numSteps; ++step)
    {
        const auto* gains = left.data() + step * stepLength;
        // The first sample after the crossfade, taken as this step's level.
        const auto plateau = gains[crossfadeLength] / 0.5f;

        // A level in -1 up to +1 gives a gain in 0 up to 1 at full depth.
        EXPECT_GT (plateau, 0.0f);
        EXPECT_LE (plateau, 1.0f);

        // The remaining 2007 samples of the step must equal that level exactly.
        for (int i = crossfadeLength; i < stepLength; ++i)
            ASSERT_EQ (gains[i] / 0.5f, plateau) << "step " << step << ", sample " << i;

        // The crossfade runs from the last level to the new one without overshoot.
        for (int i = 0; i < crossfadeLength; ++i)
        {
            // The lower bound is the smaller of the two levels, with 1e-6 slack for rounding.
            ASSERT_GE (gains[i] / 0.5f, std::min (previousPlateau, plateau) - 1.0e-6f) << "step " << step << ", sample " << i;
            ASSERT_LE (gains[i] / 0.5f, std::max (previousPlateau, plateau) + 1.0e-6f) << "step " << step << ", sample " << i;
        }

        plateaus.push_back (plateau);
        previousPlateau = plateau;
    }

    std::sort (plateaus.begin(), plateaus.end());
    // Sorted and deduplicated: at least 8 of the 16 levels must differ.
    EXPECT_GE (std::unique (plateaus.begin(), plateaus.end()) - plateaus.begin(), 8) << "the levels hardly vary";
}

TEST (EngineHosted, BypassPassesTheInputThroughAndTheTremoloGoesOnWhereItStopped)
{
    // While the host bypasses the plug-in, the client's bypass path runs instead of the
    // engine, whose state stands still: every bypassed sample is the input sample (a mono
    // input on both output channels, as when playing), and the other blocks are exactly
    // what the engine gives for them alone, as if the bypassed blocks had never been
    // played. A deep, fast tremolo with smoothing and pan sync, so that any step of the
    // phase or of either smoother during the bypass would show.
    const std::vector<int> blocks { 512, 480, 1, 333, 1024, 64, 512, 999, 2048, 17, 700 };
    // Triangle at 7.3 Hz, full depth, 20 percent smoothing, pan sync on, tempo sync off.
    const float parameters[6] { speed (7.3f), percent (100.0f), waveform (1), percent (20.0f), toggle (true), toggle (false) };
    // The blocks of 1, 333, 1024 and 2048 samples are bypassed.
    const std::set<size_t> bypassedBlocks { 2, 3, 4, 8 };

    for (const auto inputChannels : { 2, 1 })
    {
        // Parameters start empty and are filled by the copy below.
        Scenario s { inputChannels == 2 ? "stereo in, stereo out" : "mono in, stereo out", 48000.0, inputChannels,
                     blocks, {}, false, {}, "Triangle" };
        std::copy (std::begin (parameters), std::end (parameters), s.parameters);
        SCOPED_TRACE (s.name);

        const auto numSamples = totalLength (s.blocks);
        const auto input = makeInput (inputChannels, numSamples);
        const auto hosted = processHosted (s, input, bypassedBlocks);

        // The same settings with only the unbypassed blocks, run directly to give what the hosted
        // engine should produce for them.
        Scenario played = s;
        played.blocks.clear();
        std::vector<float> playedInput[2], playedHosted[2];
        int position = 0;

        for (size_t block = 0; block < s.blocks.size(); ++block)
        {
            const auto blockSize = s.blocks[block];

            for (int channel = 0; channel < 2; ++channel)
            {
                const auto first = (size_t) (channel * numSamples + position);
                const auto last = first + (size_t) blockSize;
                // With mono input, output channel 1 is checked against input channel 0.
                const auto inputFirst = (size_t) (std::min (channel, inputChannels - 1) * numSamples + position);

                if (bypassedBlocks.count (block) > 0)
                {
                    for (size_t i = 0; i < (size_t) blockSize; ++i)
                        ASSERT_EQ (hosted[first + i], input[inputFirst + i]) << std::setprecision (9) << "bypassed block " << block
                                                                             << ", channel " << channel << ", sample " << i;
                }
                else
                {
                    // Input is gathered only for real input channels, so a mono run sends one
                    // planar channel to the reference.
                    if (channel < inputChannels)
                        playedInput[channel].insert (playedInput[channel].end(), input.data() + first, input.data() + last);

                    playedHosted[channel].insert (playedHosted[channel].end(), hosted.data() + first, hosted.data() + last);
                }
            }

            if (bypassedBlocks.count (block) == 0)
                played.blocks.push_back (blockSize);

            position += blockSize;
        }

        // Joins the two channels into one planar vector; with mono input channels[1] is empty and
        // adds nothing.
        const auto planar = [] (const std::vector<float> (&channels)[2])
        {
            auto joined = channels[0];
            joined.insert (joined.end(), channels[1].begin(), channels[1].end());
            return joined;
        };

        const auto hostedPlayed = planar (playedHosted);
        const auto direct = processDirectly (played, planar (playedInput));
        const auto playedLength = (size_t) totalLength (played.blocks);

        ASSERT_EQ (hostedPlayed.size(), direct.size());

        for (size_t i = 0; i < direct.size(); ++i)
            ASSERT_EQ (hostedPlayed[i], direct[i]) << std::setprecision (9) << "hosted " << hostedPlayed[i] << ", direct " << direct[i]
                                                   << ", channel " << i / playedLength << ", sample " << i % playedLength
                                                   << " of the blocks that were not bypassed";

        // And the tremolo is at work again once the bypass is off: not the input there.
        const auto resumed = (std::ptrdiff_t) (s.blocks[0] + s.blocks[1]);
        // The played blocks start with 512 and 480 samples, so from sample 992 on this compares
        // what follows the first bypass.
        EXPECT_NE (std::vector<float> (playedHosted[0].begin() + resumed, playedHosted[0].end()),
                   std::vector<float> (playedInput[0].begin() + resumed, playedInput[0].end()));
    }
}
