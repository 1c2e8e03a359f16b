// The media libraries load when the program first calls into them, not when it starts: with
// their codecs they are some hundred and thirty shared libraries, and their loading came before
// the first window. Each of their functions the program calls is defined here as a stub that
// jumps through a slot of its own. A slot starts at the stub's resolver, which loads the libraries
// (once), looks the function up, puts it in the slot and goes on into it with the caller's
// arguments untouched; later calls jump straight there. A function the program starts to use
// must join the list: the program's link checks that no media library is loaded at start.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

// clang-format off
#define VEXELO_MEDIA_FUNCTIONS(X) \
    X(av_buffer_create) X(av_buffer_pool_get) X(av_buffer_pool_init2) X(av_buffer_pool_uninit) \
    X(av_channel_layout_compare) X(av_channel_layout_copy) X(av_channel_layout_default) \
    X(av_channel_layout_uninit) X(av_dict_copy) X(av_dict_free) X(av_dict_get) X(av_dict_set) \
    X(av_dict_set_int) \
    X(av_display_rotation_get) \
    X(av_find_best_stream) X(av_find_input_format) X(av_frame_alloc) X(av_frame_clone) \
    X(av_frame_free) X(av_frame_get_buffer) X(av_frame_is_writable) X(av_frame_move_ref) \
    X(av_frame_ref) X(av_frame_unref) X(av_free) X(av_freep) X(av_guess_frame_rate) \
    X(av_image_fill_arrays) X(av_image_fill_linesizes) X(av_image_fill_plane_sizes) \
    X(av_image_get_buffer_size) X(av_interleaved_write_frame) X(av_log_get_level) \
    X(av_log_set_level) X(av_malloc) X(av_opt_set_int) X(av_packet_alloc) X(av_packet_free) \
    X(av_packet_move_ref) \
    X(av_packet_rescale_ts) X(av_packet_unref) X(av_pix_fmt_desc_get) X(av_read_frame) \
    X(av_rescale) X(av_rescale_q) X(av_seek_frame) X(av_stream_get_side_data) X(av_strerror) \
    X(av_write_frame) X(av_write_trailer) X(avcodec_align_dimensions2) \
    X(avcodec_alloc_context3) \
    X(avcodec_default_get_buffer2) X(avcodec_find_decoder) X(avcodec_find_encoder) \
    X(avcodec_find_encoder_by_name) X(avcodec_flush_buffers) X(avcodec_free_context) \
    X(avcodec_open2) X(avcodec_parameters_copy) X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) X(avcodec_receive_packet) X(avcodec_send_frame) \
    X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_alloc_output_context2) \
    X(avformat_close_input) X(avformat_find_stream_info) X(avformat_free_context) \
    X(avformat_index_get_entries_count) X(avformat_index_get_entry) \
    X(avformat_new_stream) X(avformat_open_input) X(avformat_query_codec) X(avformat_write_header) \
    X(avio_alloc_context) X(avio_closep) X(avio_context_free) X(avio_flush) X(avio_open) X(avio_size) \
    X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init) \
    X(sws_alloc_context) X(sws_freeContext) X(sws_getCachedContext) X(sws_getCoefficients) \
    X(sws_getContext) X(sws_init_context) X(sws_scale) X(sws_scale_frame) \
    X(sws_setColorspaceDetails)
// clang-format on

// Per function: the stub, its resolver and its slot (the function, then its name). The stubs are
// the program's own: a media library loaded later keeps calling its neighbours directly.
// clang-format off
#define VEXELO_MEDIA_STUB(name) \
    ".globl " #name "\n" \
    ".hidden " #name "\n" \
    ".type " #name ", @function\n" \
    #name ":\n" \
    "    jmp *vexeloMediaSlot_" #name "(%rip)\n" \
    ".size " #name ", . - " #name "\n" \
    "vexeloMediaResolve_" #name ":\n" \
    "    lea vexeloMediaSlot_" #name "(%rip), %r11\n" \
    "    jmp vexeloMediaResolveCommon\n" \
    ".pushsection .data.rel.local\n" \
    ".balign 8\n" \
    "vexeloMediaSlot_" #name ":\n" \
    "    .quad vexeloMediaResolve_" #name "\n" \
    "    .quad vexeloMediaName_" #name "\n" \
    ".popsection\n" \
    ".pushsection .rodata.str1.1, \"aMS\", @progbits, 1\n" \
    "vexeloMediaName_" #name ":\n" \
    "    .asciz \"" #name "\"\n" \
    ".popsection\n"
// clang-format on

extern "C" void* vexeloResolveMediaSlot(void** slot);

// The common resolver keeps every register a call may pass arguments in (and %al, the count of
// vector arguments of a variadic call), asks for the function and jumps into it. On entry the
// stack is as the caller left it, 8 bytes off a 16-byte boundary; seven pushes and the vector
// registers' room bring it onto one for the call.
asm(".text\n"
    ".balign 16\n"
    ".type vexeloMediaResolveCommon, @function\n"
    "vexeloMediaResolveCommon:\n"
    "    push %rdi\n"
    "    push %rsi\n"
    "    push %rdx\n"
    "    push %rcx\n"
    "    push %r8\n"
    "    push %r9\n"
    "    push %rax\n"
    "    sub $128, %rsp\n"
    "    movdqu %xmm0, 0(%rsp)\n"
    "    movdqu %xmm1, 16(%rsp)\n"
    "    movdqu %xmm2, 32(%rsp)\n"
    "    movdqu %xmm3, 48(%rsp)\n"
    "    movdqu %xmm4, 64(%rsp)\n"
    "    movdqu %xmm5, 80(%rsp)\n"
    "    movdqu %xmm6, 96(%rsp)\n"
    "    movdqu %xmm7, 112(%rsp)\n"
    "    mov %r11, %rdi\n"
    "    call vexeloResolveMediaSlot\n"
    "    mov %rax, %r11\n"
    "    movdqu 0(%rsp), %xmm0\n"
    "    movdqu 16(%rsp), %xmm1\n"
    "    movdqu 32(%rsp), %xmm2\n"
    "    movdqu 48(%rsp), %xmm3\n"
    "    movdqu 64(%rsp), %xmm4\n"
    "    movdqu 80(%rsp), %xmm5\n"
    "    movdqu 96(%rsp), %xmm6\n"
    "    movdqu 112(%rsp), %xmm7\n"
    "    add $128, %rsp\n"
    "    pop %rax\n"
    "    pop %r9\n"
    "    pop %r8\n"
    "    pop %rcx\n"
    "    pop %rdx\n"
    "    pop %rsi\n"
    "    pop %rdi\n"
    "    jmp *%r11\n"
    ".size vexeloMediaResolveCommon, . - vexeloMediaResolveCommon\n"
#define VEXELO_MEDIA_STUB_OF(name) VEXELO_MEDIA_STUB(name)
    VEXELO_MEDIA_FUNCTIONS(VEXELO_MEDIA_STUB_OF));

namespace {

std::string sharedLibrary(const char* name, int major) {
    return "lib" + std::string(name) + ".so." + std::to_string(major);
}

void* mediaLibraries[5];

void openMediaLibraries() {
    const std::string names[] = {sharedLibrary("avutil", LIBAVUTIL_VERSION_MAJOR),
                                 sharedLibrary("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
                                 sharedLibrary("swscale", LIBSWSCALE_VERSION_MAJOR),
                                 sharedLibrary("avcodec", LIBAVCODEC_VERSION_MAJOR),
                                 sharedLibrary("avformat", LIBAVFORMAT_VERSION_MAJOR)};
    for (int i = 0; i < 5; ++i) {
        mediaLibraries[i] = ::dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        // Without them the program cannot read or write a movie; a missing library stopped it
        // at its start before.
        if (!mediaLibraries[i]) {
            std::fprintf(stderr, "Vexelo: %s\n", ::dlerror());
            std::abort();
        }
    }
}

}  // namespace

extern "C" void* vexeloResolveMediaSlot(void** slot) {
    static std::once_flag opened;
    std::call_once(opened, &openMediaLibraries);
    const char* name = static_cast<const char*>(slot[1]);
    for (void* library : mediaLibraries)
        if (void* function = ::dlsym(library, name)) {
            // Another thread may resolve the same slot at once: both store the same address.
            __atomic_store_n(&slot[0], function, __ATOMIC_RELEASE);
            return function;
        }
    std::fprintf(stderr, "Vexelo: the media libraries have no %s\n", name);
    std::abort();
}
