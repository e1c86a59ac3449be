// Makes the ut_alloc family fail from a chosen allocation on, for as long as
// the object lives, so each allocation of an operation can be made to fail in turn.
#pragma once

#include "core/utmem.h"

class FailAfterAllocations {
public:
    // The first `successes` allocations succeed; every later one fails.
    explicit FailAfterAllocations(unsigned successes);
    ~FailAfterAllocations();
    FailAfterAllocations(const FailAfterAllocations&) = delete;
    FailAfterAllocations& operator=(const FailAfterAllocations&) = delete;

    // True once an allocation was refused.
    bool refused() const;

private:
    const a_utmem_backend* previous_;
};
