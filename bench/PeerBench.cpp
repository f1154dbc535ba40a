// Tarnwick Corvane against other open-source LV2 reverbs a Linux musician can
// install from Debian: Calf Reverb and Dragonfly Hall Reverb. All three are
// hosted in this process through lilv, so the figures hold nothing but the
// plug-ins' own run() calls, without a toolkit's host around them.
//
//   corvane_peer_bench [--bundle DIR.lv2] [--runs N] [--seconds S]
//
// The same stereo pink noise goes through each plug-in in 512-sample buffers;
// the plug-ins take turns run by run and the median run gives each its
// realtime factor. bench/compare_peers.sh installs, builds and runs it.
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <time.h>
#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

#ifndef CORVANE_LV2_BUNDLE
 #define CORVANE_LV2_BUNDLE ""
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double inputRmsDb = -12.0;
constexpr size_t atomCapacity = 16384;

using Stereo = std::array<std::vector<float>, 2>;

struct Setting
{
    const char* name;
    float normalised;
};

struct Contender
{
    const char* label;
    const char* uri;
    std::vector<Setting> settings; // applied in this order
};

// Our slowest flow (big stereo room, dual shift), fully wet; the peers as installed.
const std::vector<Contender> contenders {
    { "Tarnwick Corvane", "urn:tarnwick:corvane", { { "reverbMode", 0.5f }, { "shiftMode", 0.4f }, { "wetDry", 1.0f } } },
    { "Calf Reverb", "http://calf.sourceforge.net/plugins/Reverb", {} },
    { "Dragonfly Hall Reverb", "https://github.com/michaelwillis/dragonfly-reverb", {} },
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// What two readings of the thread's CPU clock add to the interval between
// them: the end of the first and the start of the second. Where the clock is
// a system call (in a virtual machine a microsecond or more), that is several
// percent of a fast plug-in's 512-sample block, and it would count against
// each plug-in in proportion to its speed.
double clockReadingCost()
{
    std::vector<double> intervals (1001);
    for (auto& interval : intervals)
    {
        const double start = threadCpuSeconds();
        interval = threadCpuSeconds() - start;
    }
    return median (std::move (intervals));
}

double decibels (double gain)
{
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -999.0;
}

double rms (const Stereo& signal, size_t frames)
{
    double sum = 0.0;
    for (const auto& channel : signal)
        for (size_t i = 0; i < frames; ++i)
            sum += (double) channel[i] * (double) channel[i];
    return std::sqrt (sum / (2.0 * (double) frames));
}

// Paul Kellet's refined pink filter on white noise from a fixed seed, each
// channel scaled to the same RMS level: the input is identical on every run.
Stereo pinkNoise (size_t frames)
{
    Stereo noise;
    std::mt19937 random (20240611u);
    for (auto& channel : noise)
    {
        channel.resize (frames);
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (auto& sample : channel)
        {
            const double white = (double) random() / 2147483648.0 - 1.0;
            b0 = 0.99886 * b0 + white * 0.0555179;
            b1 = 0.99332 * b1 + white * 0.0750759;
            b2 = 0.96900 * b2 + white * 0.1538520;
            b3 = 0.86650 * b3 + white * 0.3104856;
            b4 = 0.55000 * b4 + white * 0.5329522;
            b5 = -0.7616 * b5 - white * 0.0168980;
            sample = (float) (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362);
            b6 = white * 0.115926;
        }
        double sum = 0.0;
        for (auto sample : channel)
            sum += (double) sample * (double) sample;
        const auto gain = std::pow (10.0, inputRmsDb / 20.0) / std::sqrt (sum / (double) frames);
        for (auto& sample : channel)
            sample = (float) (sample * gain);
    }
    return noise;
}

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto [entry, added] = ids.try_emplace (uri, (LV2_URID) uris.size() + 1);
        if (added)
            uris.push_back (uri);
        return entry->second;
    }

    const char* unmap (LV2_URID id)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->unmap (id); } };

private:
    std::mutex lock;
    std::unordered_map<std::string, LV2_URID> ids;
    std::deque<std::string> uris; // a deque keeps the strings where unmap's callers saw them
};

class Node
{
public:
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    operator const LilvNode*() const { return node; }
    explicit operator bool() const { return node != nullptr; }

private:
    LilvNode* node;
};

struct World
{
    explicit World (const std::string& bundle)
    {
        // The build's bundle and the system's directories, not ~/.lv2: a copy of
        // ours installed there must not stand in for the build (main checks that
        // none did from elsewhere).
        const char* systemPath = std::getenv ("LV2_PATH");
        const auto path = bundle.substr (0, bundle.find_last_of ('/')) + ":"
                          + (systemPath != nullptr ? systemPath : "/usr/local/lib/lv2:/usr/lib/lv2");
        Node pathNode (lilv_new_string (world, path.c_str()));
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, pathNode);
        lilv_world_load_all (world);
    }

    ~World() { lilv_world_free (world); }

    const LilvPlugin* plugin (const char* uri) const
    {
        Node node (lilv_new_uri (world, uri));
        return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    }

    Node uri (const char* text) const { return Node (lilv_new_uri (world, text)); }

    LilvWorld* world = lilv_world_new();
    UridMap urids;
};

// One instance of a plug-in, wired for stereo 512-sample buffers at 48 kHz.
class HostedPlugin
{
public:
    HostedPlugin (World& w, const Contender& contender)
        : world (w), plugin (w.plugin (contender.uri))
    {
        if (plugin == nullptr)
            throw std::runtime_error (std::string ("not installed: ") + contender.uri);

        for (const auto& setting : contender.settings)
            settings.push_back (resolve (setting));

        auto& urids = world.urids;
        const LV2_URID atomInt = urids.map (LV2_ATOM__Int);
        const LV2_URID atomFloat = urids.map (LV2_ATOM__Float);
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &blockLength },
                    { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &blockLength },
                    { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), atomInt, &blockLength },
                    { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), atomInt, &sequenceSize },
                    { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), atomFloat, &rate },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        features = { { LV2_URID__map, &urids.mapFeature },
                     { LV2_URID__unmap, &urids.unmapFeature },
                     { LV2_OPTIONS__options, options.data() },
                     { LV2_BUF_SIZE__boundedBlockLength, nullptr },
                     { LV2_BUF_SIZE__fixedBlockLength, nullptr },
                     { LV2_BUF_SIZE__powerOf2BlockLength, nullptr },
                     { LV2_WORKER__schedule, &schedule } };
        for (auto& f : features)
            featureList.push_back (&f);
        featureList.push_back (nullptr);
        requireFeatures();

        instance = lilv_plugin_instantiate (plugin, sampleRate, featureList.data());
        if (instance == nullptr)
            throw std::runtime_error (std::string ("could not instantiate ") + contender.uri);
        worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
        connectPorts();
        lilv_instance_activate (instance);
    }

    ~HostedPlugin()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    HostedPlugin (const HostedPlugin&) = delete;
    HostedPlugin& operator= (const HostedPlugin&) = delete;

    // One untimed block of silence takes the settings in, as a host sends them
    // before playback; then `input` runs through in whole blocks. Returns the
    // CPU seconds this thread spent in the plug-in: the timed blocks less what
    // reading the clock around each of them cost (readingCost()).
    double process (const Stereo& input, Stereo& output)
    {
        const size_t frames = input[0].size();
        for (auto& channel : output)
            channel.resize (frames);

        for (auto& channel : audioIn)
            std::fill (channel.begin(), channel.end(), 0.0f);
        runBlock (true);

        lastReadingCost = clockReadingCost();
        double cpuSeconds = 0.0;
        size_t blocks = 0;
        for (size_t start = 0; start < frames; start += blockSize, ++blocks)
        {
            for (int c = 0; c < 2; ++c)
                std::copy_n (input[(size_t) c].begin() + (long) start, blockSize, audioIn[(size_t) c].begin());
            cpuSeconds += runBlock (false);
            for (int c = 0; c < 2; ++c)
                std::copy_n (audioOut[(size_t) c].begin(), blockSize, output[(size_t) c].begin() + (long) start);
        }
        return cpuSeconds - lastReadingCost * (double) blocks;
    }

    // The clock's cost per timed block in the last process(), in seconds.
    double readingCost() const { return lastReadingCost; }

private:
    struct Resolved
    {
        LV2_URID property;
        float value;
    };

    // A setting names one of the plug-in's patch parameters by the end of its
    // URI; its normalised value is mapped onto the parameter's declared range.
    Resolved resolve (const Setting& setting)
    {
        auto* w = world.world;
        const auto writable = world.uri (LV2_PATCH__writable);
        LilvNodes* parameters = lilv_plugin_get_value (plugin, writable); // loads the plug-in's data too
        std::string match;
        LILV_FOREACH (nodes, i, parameters)
        {
            const std::string uri = lilv_node_as_uri (lilv_nodes_get (parameters, i));
            const std::string suffix = std::string (":") + setting.name;
            if (uri.size() > suffix.size() && uri.compare (uri.size() - suffix.size(), suffix.size(), suffix) == 0)
                match = uri;
        }
        lilv_nodes_free (parameters);
        if (match.empty())
            throw std::runtime_error (std::string ("no patch parameter named ") + setting.name);

        const auto property = world.uri (match.c_str());
        const auto minimumKey = world.uri (LV2_CORE__minimum), maximumKey = world.uri (LV2_CORE__maximum);
        const Node minimum (lilv_world_get (w, property, minimumKey, nullptr));
        const Node maximum (lilv_world_get (w, property, maximumKey, nullptr));
        const float low = minimum ? lilv_node_as_float (minimum) : 0.0f;
        const float high = maximum ? lilv_node_as_float (maximum) : 1.0f;
        return { world.urids.map (match.c_str()), low + setting.normalised * (high - low) };
    }

    void requireFeatures()
    {
        LilvNodes* required = lilv_plugin_get_required_features (plugin);
        LILV_FOREACH (nodes, i, required)
        {
            const char* uri = lilv_node_as_uri (lilv_nodes_get (required, i));
            const bool offered = std::any_of (features.begin(), features.end(), [uri] (const LV2_Feature& f) { return std::strcmp (f.URI, uri) == 0; });
            if (! offered)
            {
                const std::string message = std::string ("unsupported required feature ") + uri;
                lilv_nodes_free (required);
                throw std::runtime_error (message);
            }
        }
        lilv_nodes_free (required);
    }

    void connectPorts()
    {
        const auto audio = world.uri (LV2_CORE__AudioPort), control = world.uri (LV2_CORE__ControlPort);
        const auto atom = world.uri (LV2_ATOM__AtomPort), input = world.uri (LV2_CORE__InputPort);
        const auto optional = world.uri (LV2_CORE__connectionOptional);
        const uint32_t count = lilv_plugin_get_num_ports (plugin);
        controls.assign (count, 0.0f);
        std::array<int, 2> audioPorts { 0, 0 };

        for (uint32_t index = 0; index < count; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, input);
            if (lilv_port_is_a (plugin, port, audio))
            {
                auto& n = audioPorts[isInput ? 0 : 1];
                if (n == 2)
                    throw std::runtime_error ("more than two audio ports each way");
                auto& channel = (isInput ? audioIn : audioOut)[(size_t) n++];
                channel.assign (blockSize, 0.0f);
                lilv_instance_connect_port (instance, index, channel.data());
            }
            else if (lilv_port_is_a (plugin, port, control))
            {
                LilvNode* defaultValue = nullptr;
                lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
                controls[index] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                lilv_node_free (defaultValue);
                lilv_instance_connect_port (instance, index, &controls[index]);
            }
            else if (lilv_port_is_a (plugin, port, atom))
            {
                auto& buffer = (isInput ? atomIn : atomOut);
                if (! buffer.empty())
                    throw std::runtime_error ("more than one atom port each way");
                buffer.assign (atomCapacity / sizeof (uint64_t), 0);
                lilv_instance_connect_port (instance, index, buffer.data());
            }
            else if (! lilv_port_has_property (plugin, port, optional))
            {
                throw std::runtime_error ("unsupported port " + std::string (lilv_node_as_string (lilv_port_get_symbol (plugin, port))));
            }
        }
        if (audioPorts[0] != 2 || audioPorts[1] != 2)
            throw std::runtime_error ("not a stereo plug-in");
    }

    // Events in (the settings, once), room for events out, then run(); timed
    // from the plug-in's run() to the last of the work it handed its worker.
    double runBlock (bool sendSettings)
    {
        auto& urids = world.urids;
        if (! atomIn.empty())
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &urids.mapFeature);
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomCapacity);
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            for (size_t i = 0; sendSettings && i < settings.size(); ++i)
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, settings[i].property);
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, settings[i].value);
                lv2_atom_forge_pop (&forge, &object);
            }
            lv2_atom_forge_pop (&forge, &sequence);
        }
        if (! atomOut.empty())
        {
            auto* out = reinterpret_cast<LV2_Atom*> (atomOut.data());
            out->size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));
            out->type = urids.map (LV2_ATOM__Chunk);
        }

        const double start = threadCpuSeconds();
        lilv_instance_run (instance, blockSize);
        deliverResponses();
        return threadCpuSeconds() - start;
    }

    // Offline, the host may do the plug-in's work at once, on its own thread.
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        auto& self = *static_cast<HostedPlugin*> (handle);
        if (self.worker == nullptr || self.worker->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        return self.worker->work (lilv_instance_get_handle (self.instance), respond, handle, size, data);
    }

    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        const auto* bytes = static_cast<const char*> (data);
        static_cast<HostedPlugin*> (handle)->responses.emplace_back (bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    void deliverResponses()
    {
        if (worker == nullptr)
            return;
        auto* handle = lilv_instance_get_handle (instance);
        for (const auto& response : responses)
            if (worker->work_response != nullptr)
                worker->work_response (handle, (uint32_t) response.size(), response.data());
        responses.clear();
        if (worker->end_run != nullptr)
            worker->end_run (handle);
    }

    World& world;
    const LilvPlugin* plugin;
    std::vector<Resolved> settings;
    int32_t blockLength = blockSize;
    int32_t sequenceSize = (int32_t) atomCapacity;
    float rate = (float) sampleRate;
    std::vector<LV2_Options_Option> options;
    LV2_Worker_Schedule schedule { this, scheduleWork };
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    LilvInstance* instance = nullptr;
    const LV2_Worker_Interface* worker = nullptr;
    std::vector<std::vector<char>> responses;
    Stereo audioIn, audioOut;
    std::vector<float> controls;
    std::vector<uint64_t> atomIn, atomOut; // 64-bit words: atoms are 8-byte aligned
    double lastReadingCost = 0.0;
};

float largestDifference (const Stereo& a, const Stereo& b)
{
    float largest = 0.0f;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            largest = std::max (largest, std::abs (a[c][i] - b[c][i]));
    return largest;
}

// Our settings travel as patch:Set messages, which a plug-in may ignore
// without a word. So the first second is rendered with none of them, twice
// (the same sound: the modulation's first random step comes after 6 s), then
// with one more setting each time: each must change the sound. Feedback 0.8
// throughout sends the tail round the loop, where the shift mode acts; at
// the default of 0 the shift mode changes the first second very little.
bool settingsTakeEffect (World& world, const Contender& contender, const Stereo& noise)
{
    const Setting probe { "feedback", 0.8f };
    Stereo opening;
    for (size_t c = 0; c < 2; ++c)
        opening[c].assign (noise[c].begin(), noise[c].begin() + (long) (blockSize * (int) (sampleRate / blockSize)));

    auto render = [&] (size_t settingCount)
    {
        auto partial = contender;
        partial.settings.resize (settingCount);
        partial.settings.insert (partial.settings.begin(), probe);
        Stereo output;
        HostedPlugin (world, partial).process (opening, output);
        return output;
    };

    auto previous = render (0);
    const float repeat = largestDifference (previous, render (0));
    std::printf ("Settings check on the first second of %s, %s = %g throughout:\n", contender.label, probe.name,
                 (double) probe.normalised);
    std::printf ("  the same render twice: %s\n", repeat == 0.0f ? "identical" : "DIFFERENT, so no setting can be checked");
    bool ok = repeat == 0.0f;
    for (size_t n = 1; n <= contender.settings.size(); ++n)
    {
        auto next = render (n);
        const auto& setting = contender.settings[n - 1];
        const float change = largestDifference (previous, next);
        const bool changed = change > 1.0e-3f; // -60 dBFS
        std::printf ("  + %s = %g: the output changes by up to %.1f dBFS%s\n", setting.name, (double) setting.normalised,
                     decibels (change), changed ? "" : "  <-- NO EFFECT");
        ok = ok && changed;
        previous = std::move (next);
    }
    return ok;
}

std::string describe (const Contender& c)
{
    if (c.settings.empty())
        return "defaults";
    std::string text;
    for (const auto& s : c.settings)
    {
        char item[64];
        std::snprintf (item, sizeof (item), "%s%s=%g", text.empty() ? "" : " ", s.name, (double) s.normalised);
        text += item;
    }
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    std::string bundle = CORVANE_LV2_BUNDLE;
    int runs = 5;
    double seconds = 30.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--bundle" && value != nullptr)
            bundle = argv[++i];
        else if (option == "--runs" && value != nullptr && std::atoi (value) > 0)
            runs = std::atoi (argv[++i]);
        else if (option == "--seconds" && value != nullptr && std::atof (value) >= 1.0)
            seconds = std::atof (argv[++i]);
        else
        {
            std::fprintf (stderr, "usage: %s [--bundle DIR.lv2] [--runs N] [--seconds S (at least 1)]\n", argv[0]);
            return 2;
        }
    }
    // lilv knows bundles by absolute URI, and the world's search path needs the parent.
    char* absolute = bundle.empty() ? nullptr : realpath (bundle.c_str(), nullptr);
    if (absolute == nullptr)
    {
        std::fprintf (stderr, "no LV2 bundle at '%s': pass --bundle DIR.lv2\n", bundle.c_str());
        return 2;
    }
    bundle = absolute;
    std::free (absolute);

#if defined(__SSE__)
    // Denormals flushed to zero, as audio hosts set up their processing threads.
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif

    try
    {
        const size_t blocks = (size_t) std::ceil (seconds * sampleRate / blockSize);
        const auto noise = pinkNoise (blocks * blockSize);
        const double audioSeconds = (double) (blocks * blockSize) / sampleRate;
        World world (bundle);

        const auto* ours = world.plugin (contenders[0].uri);
        std::string found = "nowhere";
        if (char* path = ours != nullptr ? lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_bundle_uri (ours)), nullptr) : nullptr)
        {
            found = path;
            lilv_free (path);
        }
        if (found != bundle + "/")
            throw std::runtime_error (std::string (contenders[0].uri) + " loads from " + found + ", not from " + bundle);
        std::printf ("Tarnwick Corvane from %s\n", bundle.c_str());

        if (! settingsTakeEffect (world, contenders[0], noise))
            throw std::runtime_error ("the settings did not reach Tarnwick Corvane");

        std::printf ("\nInput: %.2f s of stereo pink noise at %.0f dBFS RMS, %.0f Hz, %d-sample buffers\n", audioSeconds,
                     inputRmsDb, sampleRate, blockSize);
        std::printf ("Timed: CPU time of this thread in run() only, less the cost of reading that time; %d runs per\n"
                     "plug-in, taking turns\n\n", runs);

        std::vector<std::vector<double>> cpu (contenders.size());
        std::vector<double> readingCosts;
        std::vector<double> outputRms (contenders.size());
        Stereo output;
        for (int run = 0; run < runs; ++run)
        {
            for (size_t p = 0; p < contenders.size(); ++p)
            {
                HostedPlugin plugin (world, contenders[p]);
                cpu[p].push_back (plugin.process (noise, output));
                readingCosts.push_back (plugin.readingCost());
                outputRms[p] = rms (output, output[0].size());
                if (! std::isfinite (outputRms[p]))
                    throw std::runtime_error (std::string (contenders[p].label) + " put out a non-finite sample");
            }
            std::fprintf (stderr, "run %d of %d done\n", run + 1, runs);
        }

        const double ourFactor = audioSeconds / median (cpu[0]);
        std::printf ("\n%-22s %-38s %13s %16s %13s %14s\n", "Plug-in", "Settings", "CPU s, median", "Realtime factor",
                     "Out RMS dBFS", "Ours / peer's");
        for (size_t p = 0; p < contenders.size(); ++p)
        {
            const double factor = audioSeconds / median (cpu[p]);
            char ratio[16] = "-";
            if (p > 0)
                std::snprintf (ratio, sizeof (ratio), "%.2f", ourFactor / factor);
            std::printf ("%-22s %-38s %13.3f %15.1fx %13.1f %14s\n", contenders[p].label, describe (contenders[p]).c_str(),
                         median (cpu[p]), factor, decibels (outputRms[p]), ratio);
        }

        std::printf ("\nEvery run, CPU s:\n");
        for (size_t p = 0; p < contenders.size(); ++p)
        {
            std::printf ("  %-22s", contenders[p].label);
            for (double s : cpu[p])
                std::printf (" %.3f", s);
            std::printf ("\n");
        }
        std::printf ("\nReading the CPU clock around a block cost %.0f ns (median of the runs), taken off each block.\n",
                     median (readingCosts) * 1e9);
        std::printf ("\nRealtime factor: seconds of audio per CPU second. Ours / peer's: our realtime factor divided\n"
                     "by the peer's (above 1, Tarnwick Corvane needs less CPU than that peer; below 1, more).\n");
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "corvane_peer_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
