// AirVesk adapter controls. The AirVesk library is bound at run time from
// the full path the library itself uses (VESK_AIRVESK_LIBRARY, else the
// installation's default); without it no adapter is an AirVesk adapter.
#include "airvesk-controls.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>

#include "engine/names.h"
#include "platform/module-loader.h"
#include "win32-stuff.h"

#ifndef QUILLON_AIRVESK_DEFAULT_PATH
#define QUILLON_AIRVESK_DEFAULT_PATH "/usr/local/lib/vesk/airvesk.so"
#endif

int initial_channel = -1;

namespace {

struct airvesk_calls {
    AirveskGetLastError_t GetLastError;
    AirveskGetDeviceChannel_t GetDeviceChannel;
    AirveskSetDeviceChannel_t SetDeviceChannel;
    AirveskSetFcsValidation_t SetFcsValidation;
    AirveskGetFcsValidation_t GetFcsValidation;
    AirveskGetMacAddress_t GetMacAddress;
    AirveskGetLinkType_t GetLinkType;
    AirveskGetDriverDecryptionState_t GetDriverDecryptionState;
    AirveskGetDeviceCapabilities_t GetDeviceCapabilities;
    AirveskGetDeviceMacFlags_t GetDeviceMacFlags;
    AirveskGetDeviceSupportedChannels_t GetDeviceSupportedChannels;
    AirveskGetDeviceChannelEx_t GetDeviceChannelEx;
    AirveskConvertFrequencyToChannel_t ConvertFrequencyToChannel;
    AirveskGetVersion_t GetVersion;
};

std::once_flag bound;
airvesk_calls calls = {};

// The channel last read from the adapter or set on it (main and timer
// threads).
std::atomic<uint32_t> last_read_channel{0};
// The last can-transmit capability read.
int can_transmit = 0;

const value_name airvesk_link_type_names[] = {
    {1, "AIRVESK_LT_802_11"}, {2, "AIRVESK_LT_802_11_PLUS_RADIO"}, {4, "AIRVESK_LT_802_11_PLUS_PPI"}, {0, nullptr}};
const value_name airvesk_decryption_names[] = {{1, "ON"}, {2, "OFF"}, {0, nullptr}};
const value_name airvesk_bus_names[] = {{0, "USB"},         {1, "PCI"},     {2, "PCI-Express"},
                                        {3, "Mini-PCI"},    {4, "Mini-PCI-Express"}, {5, "Cardbus"},
                                        {6, "ExpressCard"}, {0, nullptr}};
const value_name airvesk_validation_names[] = {
    {1, "Accept all"}, {2, "Correct frames only"}, {3, "Corrupt frames only"}, {0, nullptr}};

void bind()
{
    std::call_once(bound, [] {
        const char *path = getenv(VESK_AIRVESK_LIBRARY_VARIABLE);
        if (path == nullptr || path[0] == '\0')
            path = QUILLON_AIRVESK_DEFAULT_PATH;
        if (path[0] != '/')
            return;
        platform_module m = module_load(path, nullptr, 0);
        if (m == nullptr)
            return;
        auto look = [&](auto &slot, const char *name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(module_symbol(m, name));
        };
        look(calls.GetLastError, "AirveskGetLastError");
        look(calls.GetDeviceChannel, "AirveskGetDeviceChannel");
        look(calls.SetDeviceChannel, "AirveskSetDeviceChannel");
        look(calls.SetFcsValidation, "AirveskSetFcsValidation");
        look(calls.GetFcsValidation, "AirveskGetFcsValidation");
        look(calls.GetMacAddress, "AirveskGetMacAddress");
        look(calls.GetLinkType, "AirveskGetLinkType");
        look(calls.GetDriverDecryptionState, "AirveskGetDriverDecryptionState");
        look(calls.GetDeviceCapabilities, "AirveskGetDeviceCapabilities");
        look(calls.GetDeviceMacFlags, "AirveskGetDeviceMacFlags");
        look(calls.GetDeviceSupportedChannels, "AirveskGetDeviceSupportedChannels");
        look(calls.GetDeviceChannelEx, "AirveskGetDeviceChannelEx");
        look(calls.ConvertFrequencyToChannel, "AirveskConvertFrequencyToChannel");
        look(calls.GetVersion, "AirveskGetVersion");
    });
}

const char *last_error(void *h) { return calls.GetLastError != nullptr ? calls.GetLastError(h) : ""; }

void *airvesk_handle_of(vesk_t *handle)
{
    bind();
    return PacketGetAirVeskHandle(vesk_get_adapter(handle));
}

void not_airvesk(char *errbuf)
{
    if (errbuf != nullptr)
        snprintf(errbuf, VESK_ERRBUF_SIZE, "%s", "vesk-handle is not for a AirVesk device");
}

void print_channel(const AirveskChannel &c, const char *lead)
{
    char number[16] = "?";
    uint32_t channel = 0, band = 0;
    if (calls.ConvertFrequencyToChannel != nullptr && calls.ConvertFrequencyToChannel(c.frequency, &channel, &band))
        snprintf(number, sizeof number, "%u", channel);
    printf("%s%u MHz. Ch: %2s, Ext: %d  %s\n", lead, c.frequency, number, c.extension_channel,
           can_transmit && (c.flags & 1) ? "(Tx)" : "");
}

} // namespace

int set_airvesk_channel(vesk_t *handle, int channel, int *place, char *errbuf)
{
    void *h = airvesk_handle_of(handle);
    if (h == nullptr) {
        not_airvesk(errbuf);
        return 0;
    }
    if (place != nullptr && calls.GetDeviceChannel != nullptr) {
        uint32_t now = 0;
        if (calls.GetDeviceChannel(h, &now)) {
            last_read_channel = now;
            *place = static_cast<int>(now);
        }
    }
    if (channel != -1 && static_cast<uint32_t>(channel) != last_read_channel.load()) {
        if (calls.SetDeviceChannel == nullptr || !calls.SetDeviceChannel(h, static_cast<uint32_t>(channel))) {
            if (errbuf != nullptr)
                snprintf(errbuf, VESK_ERRBUF_SIZE, "Error setting channel: %u: %s", static_cast<unsigned>(channel),
                         last_error(h));
            return 0;
        }
        last_read_channel = static_cast<uint32_t>(channel);
    }
    return 1;
}

int set_airvesk_fcs_validation(vesk_t *handle, int accept_everything, char *errbuf)
{
    void *h = airvesk_handle_of(handle);
    if (h == nullptr) {
        not_airvesk(errbuf);
        return 0;
    }
    uint32_t mode = accept_everything ? AIRVESK_VT_ACCEPT_EVERYTHING : AIRVESK_VT_ACCEPT_CORRECT_FRAMES;
    if (calls.SetFcsValidation != nullptr && calls.SetFcsValidation(h, mode))
        return 1;
    snprintf(errbuf, VESK_ERRBUF_SIZE, "Error in FCS validation (%s): %s",
             accept_everything ? "AIRVESK_VT_ACCEPT_EVERYTHING" : "AIRVESK_VT_ACCEPT_CORRECT_FRAMES", last_error(h));
    return 0;
}

void show_airvesk_details(print_context *context, void *h)
{
    bind();
    fputs("    MAC address:    ", stdout);
    uint8_t mac[6];
    if (calls.GetMacAddress != nullptr && calls.GetMacAddress(h, mac))
        printf("%s\n", mac_address_text(context, mac, 6));
    else
        fputs("<failed>\n", stdout);
    fputs("    Link type:      ", stdout);
    uint32_t value = 0;
    if (calls.GetLinkType != nullptr && calls.GetLinkType(h, &value))
        printf("%s\n", value_to_name(airvesk_link_type_names, "%d?", value));
    else
        fputs("<failed>\n", stdout);
    fputs("    Encryption:     ", stdout);
    if (calls.GetDriverDecryptionState != nullptr && calls.GetDriverDecryptionState(h, &value))
        fputs(value_to_name(airvesk_decryption_names, "%d?", value), stdout);
    else
        fputs("<failed>", stdout);
    AirveskCapabilities *caps = nullptr;
    if (calls.GetDeviceCapabilities != nullptr && calls.GetDeviceCapabilities(h, &caps) && caps != nullptr) {
        can_transmit = caps->can_transmit != 0;
        printf(", name \"%s\"", caps->model_name != nullptr ? caps->model_name : "");
        printf(", %s bus", value_to_name(airvesk_bus_names, "%d?", caps->bus_type));
        printf(", %s", caps->can_transmit ? "TX" : "RX only");
        printf(", %sext-ant\n", caps->external_antenna ? "" : "No ");
        fputs("    Media:          802.11", stdout);
        static const char *const media[] = {"/a", "/b", "/g", "/n"};
        for (int i = 0; i < 4; i++)
            if (caps->media & (1u << i))
                fputs(media[i], stdout);
        fputs(", band: ", stdout);
        if (caps->bands & 1)
            fputs("2GHz ", stdout);
        if (caps->bands & 2)
            fputs("5GHz", stdout);
    }
    fputs("\n", stdout);
    fputs("    Mode:           ", stdout);
    if (calls.GetDeviceMacFlags != nullptr && calls.GetDeviceMacFlags(h, &value))
        printf("monitor %s, ACK: %s", value & 1 ? "ON" : "OFF", value & 2 ? "ON" : "OFF");
    else
        fputs("?", stdout);
    fputs("\n", stdout);
    fputs("    Validation:     ", stdout);
    if (calls.GetFcsValidation != nullptr && calls.GetFcsValidation(h, &value))
        fputs(value_to_name(airvesk_validation_names, "%d", value), stdout);
    else
        fputs("?", stdout);
    fputs("\n", stdout);
    fputs("    Supported CH:   ", stdout);
    AirveskChannel *channels = nullptr;
    uint32_t count = 0;
    if (calls.GetDeviceSupportedChannels != nullptr && calls.GetDeviceSupportedChannels(h, &channels, &count) &&
        channels != nullptr) {
        for (uint32_t i = 0; i < count; i++)
            print_channel(channels[i], i == 0 ? "" : "                    ");
    } else {
        fputs("<failed>\n", stdout);
    }
    fputs("    Current CH:     ", stdout);
    AirveskChannel current = {};
    if (calls.GetDeviceChannelEx != nullptr && calls.GetDeviceChannelEx(h, &current))
        print_channel(current, "");
    else
        fputs("<failed>\n", stdout);
}

void show_airvesk_version(void)
{
    bind();
    if (calls.GetVersion == nullptr)
        return;
    uint32_t major = 0, minor = 0, revision = 0, build = 0;
    calls.GetVersion(&major, &minor, &revision, &build);
    fprintf(stderr, "AirVesk version %u.%u.%u.%u\n", major, minor, revision, build);
}
