// An item through which a buffered stream can be suspended and resumed by an
// owner: the owner's list collects the registered items, and the owner sets
// suspended when it suspends one. Allocated through ut_alloc (as every
// c_utils_link).
#pragma once

#include <cstdint>

#include "core/utlist.h"

class UTSuspendable : public c_utils_link {
public:
    // An item of owner_list (NULL: no owner), not yet registered.
    explicit UTSuspendable(c_utils_list_base* owner_list = nullptr) : suspended(0), registered(0), owner(owner_list) {}

    // Deregisters the item when it has an owner, so the owner's list stays intact.
    ~UTSuspendable() override;

    UTSuspendable(const UTSuspendable&) = delete;
    UTSuspendable& operator=(const UTSuspendable&) = delete;

    // Links the item at the front of its owner's list and sets registered.
    // Does nothing when it is registered already or has no owner.
    virtual void Register();

    // Unlinks a registered item from its owner's list and clears registered;
    // an item that is not registered is left alone.
    virtual void Deregister();

    // Records what resuming needs.
    virtual void do_suspend() = 0;

    // Takes up again after do_suspend.
    virtual void do_resume() = 0;

    uint8_t suspended;
    uint8_t registered;
    c_utils_list_base* owner;
};
