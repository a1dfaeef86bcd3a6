// The interface of ruxshare.dll: screen capture, remote control, annotation and screen mirroring.
//
// An owner calls each object from one thread at a time. Pictures and cursors come from the capture thread, between
// start and stop; stop waits for one that is being delivered. Every other callback comes from the event thread of the
// capturer or viewer, for which only uninit and the operations that say so wait: do not call those under a lock that
// the sinks take. Pointers given to a sink are valid for the call. Texts are UTF-8 unless they are char16_t.
#pragma once

#include "vantu/base.h"

namespace vantu {

using ruxret = int32_t;

enum : ruxret
{
    rux_ok = 0,
    rux_error = -1,
    rux_invalid_role = -3,      // a capturer was given a viewer's start record, or the reverse
    rux_fail_to_call_host = -4, // a capturer was started without a rux_captured_data_sink
};

// Objects are handed out with one reference. Sinks are not counted: they live as long as their owner.
class iunknown
{
public:
    virtual uint32_t add_ref() = 0;
    virtual uint32_t release() = 0;
    virtual ruxret queryinterface(uint32_t id, void** object) = 0;

protected:
    ~iunknown() = default;
};

using rux_window = WindowHandle;
using rux_point = VantuPoint;
using rux_rect = VantuRect;

#pragma pack(push, 1)

struct rux_edges
{
    int32_t left, top, right, bottom;
};

// ---------------------------------------------------------------------------------------------------------------------
// Pictures and cursors

enum rux_pixel_format : uint32_t
{
    pf_argb32 = 513, // B, G, R, A bytes, top row first
    pf_i420 = 514,
};

// Sizes are even and rows are not padded.
struct rux_image_info
{
    uint32_t bits_per_pixel;
    uint32_t color_format;
    uint32_t width;
    uint32_t height;
    rux_rect valid_rect;
    rux_rect rect;           // its size is the logical size
    const rux_rect* changed; // relative to valid_rect; the whole of it after a start, a resumption or a switch
    uint32_t rect_num;
};

enum rux_data_type : uint16_t
{
    rux_data_device_info = 200,
    rux_data_cursor_shape = 202,
    rux_data_cursor_position = 203,
};

struct rux_common
{
    uint32_t size; // of the whole record
    uint16_t data_type;
};

struct rux_device_info
{
    rux_common common;
    uint32_t reserved;
    rux_edges shared_area;
    rux_edges monitor;
};

// Followed by the AND mask, whose rows are padded to 32 bits, the colour bits (for 1 bit per pixel the XOR mask), and
// one spare byte.
struct rux_cursor_shape
{
    rux_common common;
    uint32_t reserved;
    rux_point hot_spot;
    int32_t width;
    int32_t height;
    int32_t width_bytes;
    uint8_t planes;
    uint8_t bits_per_pixel;
    uint8_t padding[3];
};

struct rux_cursor_position
{
    rux_common common;
    rux_point position; // relative to the shared area
};

class rux_captured_data_sink : public iunknown
{
public:
    static constexpr uint32_t id = 0x30000001;

    virtual ruxret on_device_info(const rux_device_info* info) = 0;
    // Time stamps are in ms; those of cursor records strictly increase.
    virtual ruxret on_cursor_data(const rux_common* data, uint32_t len, uint32_t ts) = 0;
    virtual ruxret on_image_data(const void* data, uint32_t len, const rux_image_info* info, uint32_t ts) = 0;
    virtual ruxret on_size_changed(uint32_t width, uint32_t height) = 0;
};

class rux_captured_data : public iunknown
{
public:
    static constexpr uint32_t id = 0x30000000;

    virtual ruxret set_sink(rux_captured_data_sink* sink) = 0;
};

class rux_refresh : public iunknown
{
public:
    static constexpr uint32_t id = 0x10000001;

    // The next picture counts the region as changed.
    virtual ruxret set_region(const rux_rect* region) = 0;
};

struct rux_data_format
{
    uint32_t width; // even, like the height
    uint32_t height;
    uint32_t stride; // the width
    rux_rect valid_rect;
    uint32_t format; // pf_i420
};

using rux_fill_proc = bool (*)(void* destination, int32_t len, void* context);

class rux_sharing_data : public iunknown
{
public:
    virtual ruxret set_data_format(const rux_data_format* format) = 0;
    // Has fill write one picture, at once; fails when that does.
    virtual ruxret set_data(rux_fill_proc fill, void* context) = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// Remote control. Control blocks are described in docs/wire-formats.md.

class rux_remote_control_sink : public iunknown
{
public:
    static constexpr uint32_t id = 0x10002002;

    // From a recorder a control block, from a player the text that was copied to the clipboard.
    virtual ruxret on_control_data(const void* data, uint32_t len, uint32_t appdata) = 0;
    virtual ruxret on_control_state(uint32_t started) = 0;
};

class rux_control_player : public iunknown
{
public:
    virtual ruxret create(rux_window unused, rux_remote_control_sink* sink, uint32_t appdata) = 0;
    // Waits for the event thread.
    virtual ruxret destroy() = 0;
    virtual ruxret start() = 0;
    // Releases the keys and buttons that are held.
    virtual ruxret stop() = 0;
    // Fails for a malformed block and while stopped. Input that would reach something not shared is dropped.
    virtual ruxret playback(const void* data, uint32_t len) = 0;
    virtual ruxret enable_clipboard(uint32_t enable) = 0;
};

constexpr uint32_t rux_clip_text = 48;

class rux_recorder : public iunknown
{
public:
    virtual ruxret create(rux_window window, rux_remote_control_sink* sink, uint32_t appdata) = 0;
    // The blocks that have been made are still delivered, so that no key stays down at the sharer.
    virtual ruxret destroy() = 0;
    // Both may be repeated. Stopping releases the keys and buttons that are held.
    virtual ruxret start() = 0;
    virtual ruxret stop() = 0;
    virtual ruxret reserved1() { return rux_error; }
    // The logical rectangle is drawn at the destination, which reaches outside the window when that is scrolled.
    virtual ruxret set_mapping(const rux_rect* logical, const rux_rect* destination) = 0;
    // Each takes a MSG.
    virtual ruxret mouse_input(const void* msg) = 0;
    virtual ruxret keyboard_input(const void* msg) = 0;
    virtual ruxret reserved2() { return rux_error; }
    virtual ruxret enable_mouse(uint32_t enable) = 0;
    virtual ruxret enable_keyboard(uint32_t enable) = 0;
    virtual ruxret set_clip(uint32_t format, const void* data, uint32_t len) = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// Annotation. Tools, tool states and messages have the numbers of vantu/sharing_annotation.h.

class rux_annotation_sink : public iunknown
{
public:
    static constexpr uint32_t id = 0x10001001;

    // For the draw operation of every other instance.
    virtual ruxret on_annotation_data(const void* data, uint32_t len, uint32_t user_id, uint32_t sharer_id) = 0;
    virtual ruxret on_annotation_msg(uint32_t msg, uint32_t value1, uint32_t value2, uint32_t user_id) = 0;
};

struct rux_annotation_param
{
    uint16_t size = sizeof(rux_annotation_param);
    uint8_t is_sharer = 0;
    uint8_t revision = 10;
    uint32_t reserved1 = 0;
    uint32_t user_id = 0;
    const char16_t* user_name = nullptr;
    uint32_t sharer_id = 0;
    rux_annotation_sink* sink = nullptr;
    uint32_t reserved2 = 0;
};

struct rux_color
{
    float alpha;               // 0 to 1
    uint16_t red, green, blue; // 0 to 255
};

// The style of a line is three codes of 4 bits; each is the public number plus one, or 0 for the default.
enum rux_line_style_shift : uint32_t
{
    rux_dash_shift = 0,
    rux_join_shift = 4,
    rux_cap_shift = 8,
};
constexpr uint32_t rux_line_code_mask = 0xF;

struct rux_line_style
{
    uint32_t type; // 0 none, 1 drawn
    uint32_t style;
    uint32_t width;
    rux_color color;
};

struct rux_fill_style
{
    uint32_t type; // 0 hollow, 1 filled
    rux_color color;
};

struct rux_text_style
{
    uint32_t type;  // 0 the default font, 1 this one
    uint32_t style; // 1 italic, 2 underlined, 4 struck out
    rux_color color;
    char face[512];
    float weight; // above 0 is bold
    uint16_t size;
};

struct rux_tool_data
{
    uint32_t values[4]; // only kept
};

enum rux_color_slot : uint32_t
{
    rux_color_line = 1,
    rux_color_fill = 2,
    rux_color_text = 4,
};

class rux_annotation : public iunknown
{
public:
    virtual ruxret create() = 0;
    // Waits for the event thread.
    virtual ruxret destroy() = 0;
    // One drawing is open at a time, on an overlay or on a whiteboard; opening another replaces it.
    virtual ruxret new_annotation(const rux_annotation_param* param, uint32_t config) = 0;
    // Waits for the event thread, and may be called while another thread calls the object.
    virtual ruxret close_annotation() = 0;
    virtual ruxret new_whiteboard(const rux_annotation_param* param, uint32_t config) = 0;
    virtual ruxret close_whiteboard() = 0;
    virtual ruxret save_snapshot_to_path(const char* path) = 0;
    // Logical point p lies at offset + p * scale within the frame, which is in client coordinates. Never waits.
    virtual ruxret set_anno_window(rux_window window, rux_rect frame, float scale, rux_point offset) = 0;
    virtual ruxret reserved1() { return rux_error; }
    virtual ruxret reserved2() { return rux_error; }
    virtual ruxret set_tool(uint32_t tool) = 0;
    virtual ruxret get_tool(uint32_t* tool) = 0;
    virtual ruxret get_tool_state(uint32_t tool, uint32_t* state) = 0;
    virtual ruxret set_tool_format(uint32_t tool, const rux_line_style* line, const rux_fill_style* fill,
                                   const rux_text_style* text, const rux_tool_data* data) = 0;
    virtual ruxret get_tool_format(uint32_t tool, rux_line_style* line, rux_fill_style* fill, rux_text_style* text,
                                   rux_tool_data* data) = 0;
    // A colour of the selected tool; all four values are 0 to 255.
    virtual ruxret set_color(uint32_t slot, uint32_t r, uint32_t g, uint32_t b, uint32_t a) = 0;
    virtual ruxret get_color(uint32_t slot, uint32_t* r, uint32_t* g, uint32_t* b, uint32_t* a) = 0;
    virtual ruxret set_disable_anno_touch(uint32_t disable) = 0;
    virtual ruxret set_wb_window_frame(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual ruxret set_user_name(const char* name) = 0;
    // Another instance's data; fails for anything malformed.
    virtual ruxret draw(const void* data, uint32_t len) = 0;
    virtual ruxret undo() = 0;
    virtual ruxret redo() = 0;
    virtual ruxret clear_all() = 0;
    virtual ruxret clear_by_id(uint32_t user_id) = 0;
    virtual ruxret clear_except_id(uint32_t user_id) = 0;
    virtual ruxret set_canvas_color(uint32_t r, uint32_t g, uint32_t b, float alpha) = 0;
    virtual ruxret get_canvas_color(uint32_t* r, uint32_t* g, uint32_t* b, float* alpha) = 0;
    virtual ruxret get_version(uint32_t* version) = 0;
    virtual ruxret set_remote_version(uint32_t version) = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// Mirroring server. Its protocol is described in docs/wire-formats.md.

enum rux_ms_msg : uint32_t
{
    ms_msg_started = 20,
    ms_msg_service_published = 21,   // rux_ms_service
    ms_msg_pairing_code = 22,        // NUL-terminated text
    ms_msg_device_connected = 23,    // uint32_t: 1 a phone or tablet, 2 a computer
    ms_msg_device_disconnected = 24, // uint32_t: 0 it took its leave, 1 the connection ended, 2 it broke the protocol
    ms_msg_window_shown = 25,
    ms_msg_window_hidden = 26,
};

struct rux_ms_service
{
    char name[128];
    char address[128]; // "host:port"
};

enum rux_ms_setting : uint32_t
{
    ms_setting_pairing = 30, // value: ms_pairing_random_code, the only kind
    ms_setting_suppress_password_window = 31,
    ms_setting_present_id = 32,   // text
    ms_setting_service_name = 33, // text
};
constexpr uint32_t ms_pairing_random_code = 2;

enum rux_ms_window : uint32_t
{
    ms_window_screen = 10,
    ms_window_password = 11,
};

enum rux_ms_style : uint32_t
{
    ms_style_keep_aspect = 0x01,
    ms_style_topmost = 0x10,
    ms_style_borderless = 0x20,
};

class rux_ms_sink : public iunknown
{
public:
    static constexpr uint32_t id = 10000005;

    virtual ruxret on_ms_message(uint32_t msg, const void* data, uint32_t len) = 0;
};

// vantu/sharing_mirror_server.h tells what the windows show.
class rux_mirror_server : public iunknown
{
public:
    virtual ruxret create_ms(rux_ms_sink* sink) = 0;
    virtual ruxret set_server_settings(uint32_t setting, uint32_t value, const void* data, uint32_t len) = 0;
    virtual ruxret set_window_style(uint32_t window, uint32_t style) = 0;
    virtual ruxret set_screen_rect(rux_rect rect) = 0;
    virtual ruxret create_video_window(uint32_t* index, rux_rect rect) = 0;
    virtual ruxret attach_video_window(uint32_t index) = 0;
    virtual ruxret detach_video_window(uint32_t index) = 0;
    virtual ruxret destroy_video_window(uint32_t index) = 0;
    virtual ruxret move_video_window(uint32_t index, rux_rect rect) = 0;
    virtual ruxret start_ms(uint32_t not_publish) = 0;
    virtual ruxret publish_ms(uint32_t publish) = 0;
    virtual ruxret show_ms(uint32_t show) = 0;
    // Succeeds when stopped already.
    virtual ruxret stop_ms() = 0;
    // Waits for the event thread.
    virtual ruxret destroy_ms() = 0;
};

// ---------------------------------------------------------------------------------------------------------------------
// Capturer and viewer

// With their wParam. Source flags are the ASSourceFlags of vantu/sharing_capturer.h.
enum rux_sharing_msg : uint32_t
{
    rux_msg_init_result = 250,   // 0 for success; follows start
    rux_msg_state = 251,         // 1 started, 0 stopped
    rux_msg_source_chosen = 252, // follows each share operation
    rux_msg_flags_raised = 253,
    rux_msg_flags_cleared = 254,
    rux_msg_source_gone = 256,
    rux_msg_error = 259, // rux_error_grab; lParam points to the system's 32-bit error code
    rux_msg_paused = 261,
};
constexpr uint32_t rux_error_grab = 1;

class rux_sharing_sink : public iunknown
{
public:
    static constexpr uint32_t id = 0x10000;
    static constexpr uint32_t id2 = 0x10000003;

    virtual ruxret on_sharing_msg(uint32_t msg, uint32_t wParam, uintptr_t lParam, uint32_t appdata) = 0;
};

struct rux_init_param
{
    uint32_t size = sizeof(rux_init_param);
    rux_sharing_sink* sink = nullptr;
    uint32_t capture_layered = 0; // translucent windows are captured even without desktop composition
    uint32_t appdata = 444;       // comes back in on_sharing_msg
};

struct rux_capturer_start
{
    uint32_t size = sizeof(rux_capturer_start);
    uint32_t user_id = 0;
    uint32_t frame_rate = 0;
    uint32_t paused = 0;
};

struct rux_viewer_start
{
    uint32_t size = sizeof(rux_viewer_start);
    uint32_t user_id = 1234;
};

enum rux_cap : uint32_t
{
    rux_cap_frame_rate = 100,    // at least 1; more than 60 is 60
    rux_cap_pause_supply = 101,  // the source is still watched, but nothing is delivered
    rux_cap_suspend = 102,       // the source is not even read
    rux_cap_filter_object = 107, // the address of a rux_filter
    rux_cap_disable_composition = 110,
    rux_cap_border = 111,
    rux_cap_video = 112, // whole frames as I420
    rux_cap_filter = 113,
};

enum : uint16_t
{
    rux_filter_add = 1,
    rux_filter_remove = 2,
    rux_filter_window = 1,
    rux_filter_process = 2,
};

struct rux_filter
{
    uint32_t size = sizeof(rux_filter);
    uint16_t mode = 0;
    uint16_t type = 0;
    uint32_t count = 1;
    void* obj = nullptr; // a window handle or a process id
    uint32_t reserved[3] = {};
};

struct rux_device_name
{
    const char16_t* name;
    int32_t length;
};

#pragma pack(pop)

class rux_capturer : public iunknown
{
public:
    virtual ruxret init(const rux_init_param* param) = 0;
    virtual ruxret uninit() = 0;
    virtual ruxret start(const rux_capturer_start* param) = 0;
    virtual ruxret stop() = 0;
    [[nodiscard]] virtual bool set_caps(uint32_t cap, uintptr_t value) = 0;
    // Each replaces the source, before or after start. A failure keeps the old one.
    [[nodiscard]] virtual bool share_device(const rux_device_name* monitor) = 0;
    [[nodiscard]] virtual bool share_window(rux_window window) = 0;
    [[nodiscard]] virtual bool share_frame(const rux_edges* frame) = 0;
    [[nodiscard]] virtual bool share_process(uint32_t pid, uint32_t active_window_only) = 0;
    [[nodiscard]] virtual bool share_data(rux_sharing_data** data) = 0;
    // With null, the library runs a server of its own, which shows its address and pairing code in a window.
    [[nodiscard]] virtual bool share_wifi_device(rux_mirror_server* server) = 0;
    [[nodiscard]] virtual bool share_wired_device() = 0;
    [[nodiscard]] virtual bool pause() = 0;
    [[nodiscard]] virtual bool resume(bool active_window_only) = 0;
    virtual ruxret reserved1() { return rux_error; }
    virtual ruxret reserved2() { return rux_error; }
    virtual ruxret reserved3() { return rux_error; }
    // Each makes a new object.
    virtual ruxret get_annotation(rux_annotation** annotation, void** unused) = 0;
    [[nodiscard]] virtual bool get_control_player(rux_control_player** player) = 0;
    virtual ruxret get_mirror_server(rux_mirror_server** server) = 0;
};

class rux_viewer : public iunknown
{
public:
    virtual ruxret init(const rux_init_param* param) = 0;
    virtual ruxret uninit() = 0;
    virtual ruxret start(const rux_viewer_start* param) = 0;
    virtual ruxret stop() = 0;
    // Each makes a new object, between start and stop.
    virtual ruxret get_annotation(rux_annotation** annotation, void** unused) = 0;
    virtual ruxret get_recorder(rux_recorder** recorder) = 0;
};

// The exports rux_create_capturer and rux_create_viewer.
using rux_create_capturer_proc = ruxret (*)(rux_capturer** capturer);
using rux_create_viewer_proc = ruxret (*)(rux_viewer** viewer);

static_assert(sizeof(rux_cursor_shape) == 35 && sizeof(rux_device_info) == 42 && sizeof(rux_data_format) == 32);
static_assert(sizeof(rux_line_style) == 22 && sizeof(rux_fill_style) == 14 && sizeof(rux_text_style) == 536);
static_assert(sizeof(void*) != 4 || (sizeof(rux_init_param) == 16 && sizeof(rux_filter) == 28 &&
                                     sizeof(rux_annotation_param) == 28 && offsetof(rux_image_info, rect_num) == 52));

} // namespace vantu
