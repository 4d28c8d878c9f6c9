// The network, certificate and archive libraries are opened when one of
// their functions is first called, not when the program starts: a run that
// transfers nothing does not pay for loading them and the many libraries
// they bring along.
//
// Every function of LazyLinkList.h gets an entry point of its own name here,
// which jumps through a slot of a table. A slot first points to a stub that
// saves the argument registers, opens the library, looks the function up,
// stores its address in the slot and jumps there; later calls take the slot
// straight away. Arguments, variadic ones included, reach the function as
// the caller passed them.
//
// Built on x86-64 only; elsewhere the libraries are linked as usual.

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

enum Library { curl, ssh, zip, ssl, crypto, libraryCount };

const char* const kSonames[libraryCount] = {MB_SONAME_CURL, MB_SONAME_SSH, MB_SONAME_ZIP, MB_SONAME_SSL,
                                            MB_SONAME_CRYPTO};

struct Entry {
    Library library;
    const char* name;
};

#define MB_LAZY(lib, fn) {lib, #fn},
const Entry kEntries[] = {
#include "runner/platform/LazyLinkList.h"
};
#undef MB_LAZY

void* openLibrary(Library library) {
    static std::once_flag once[libraryCount];
    static void* handles[libraryCount] = {};
    std::call_once(once[library], [library] {
        handles[library] = dlopen(kSonames[library], RTLD_NOW | RTLD_GLOBAL);
        if (handles[library] == nullptr) {
            // As the loader does when a library is missing at start.
            std::fprintf(stderr, "error while loading shared libraries: %s\n", dlerror());
            std::_Exit(127);
        }
    });
    return handles[library];
}

} // namespace

extern "C" {

// The table the entry points jump through (filled in below, in assembly).
__attribute__((visibility("hidden"))) extern void* mb_lazy_slots[];

// Called by the stubs with the entry's index; returns the function.
__attribute__((used)) void* mb_lazy_resolve(long index) {
    const Entry& entry = kEntries[index];
    void* fn = dlsym(openLibrary(entry.library), entry.name);
    if (fn == nullptr) {
        std::fprintf(stderr, "symbol lookup error: %s: %s\n", kSonames[entry.library], entry.name);
        std::_Exit(127);
    }
    std::atomic_ref<void*>(mb_lazy_slots[index]).store(fn, std::memory_order_release);
    return fn;
}

} // extern "C"

// The common part of the stubs. On entry the stack holds the entry's index
// above the caller's return address. The argument registers (rdi, rsi, rdx,
// rcx, r8, r9, rax for variadic calls, xmm0-7) are kept across the lookup;
// the stack is then as the caller left it, and the jump goes to the function.
asm(R"(
    .text
    .p2align 4
    .type mb_lazy_common, @function
mb_lazy_common:
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    subq $136, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq 192(%rsp), %rdi
    call mb_lazy_resolve@PLT
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $136, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    addq $8, %rsp
    jmp *%r11
    .size mb_lazy_common, .-mb_lazy_common
)");

// One entry point and one stub per function, numbered in the list's order by
// the assembler's counter.
asm(R"(
    .set mb_lazy_count, 0
    .macro mb_lazy_entry name
    .text
    .globl \name
    .type \name, @function
    .p2align 4
\name:
    endbr64
    jmp *(mb_lazy_slots + 8 * mb_lazy_count)(%rip)
    .size \name, .-\name
    .p2align 4
mb_lazy_stub_\name:
    endbr64
    pushq $mb_lazy_count
    jmp mb_lazy_common
    .section .data.rel.local.mb_lazy, "aw", @progbits
    .quad mb_lazy_stub_\name
    .set mb_lazy_count, mb_lazy_count + 1
    .endm

    .section .data.rel.local.mb_lazy, "aw", @progbits
    .p2align 3
    .globl mb_lazy_slots
    .hidden mb_lazy_slots
mb_lazy_slots:
)"
#define MB_LAZY(lib, fn) "    mb_lazy_entry " #fn "\n"
#include "runner/platform/LazyLinkList.h"
#undef MB_LAZY
    R"(
    .text
)");
