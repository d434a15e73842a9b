#pragma once
// Two-level segregated fit pool: one contiguous region managed in constant
// time per operation. Takes no locks and knows nothing of memory labels.
#include <cstddef>

typedef void* tlsf_t;
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

tlsf_t tlsf_create(void* mem, size_t bytes);
void tlsf_teardown(tlsf_t tlsf);
void* tlsf_alloc_aligned(tlsf_t tlsf, size_t alignment, size_t size);
void* tlsf_realloc_aligned(tlsf_t tlsf, void* ptr, size_t alignment, size_t size);
void tlsf_release(tlsf_t tlsf, void* ptr);
size_t tlsf_usable_size(const void* ptr);
void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user);
// 0 when consistent, otherwise minus the number of failed checks.
int tlsf_check_pool(tlsf_t tlsf);

// Bytes of a pool taken by the control structure and the two edge size words.
constexpr size_t kTlsfPoolOverhead = 6552;
