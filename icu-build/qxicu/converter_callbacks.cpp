/*
 * Keeps, for each converter opened through ucnv_open_3_4, a heap record of the binding's to- and
 * from-Unicode callbacks with their contexts, and gives ICU two forwarders whose context is that
 * record. When ICU reports a conversion event, a forwarder turns ICU's status word into the
 * binding's, calls the callback currently held in the record, and stores the status back when it
 * returns. The setters only rewrite the record, so the callbacks ICU holds stay the same after
 * attach_callback_record. record_of recognises a converter of this build by the to-Unicode
 * forwarder being installed. The record is freed only after ucnv_close, since ICU still calls the
 * callbacks with the close reason.
 */
#include "converter_callbacks.h"
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <new>

namespace {

// There is one per converter, owned through the converter: its address is ICU's context for both
// forwarders.
struct CallbackRecord {
    ZORToUCallback to_callback;
    const void* to_context;
    ZORFromUCallback from_callback;
    const void* from_context;
    UConverterToUCallback icu_to_callback;  // ICU's own, behind the first to_callback
    const void* icu_to_context;
};

// What the ICU forwarders hand the binding's callback: ICU's status word as the binding's.
struct BindingStatus {
    // Starts the binding's word from ICU's status and writes it back in the destructor, so
    // whatever the binding's callback leaves there reaches ICU once the call returns.
    explicit BindingStatus(UErrorCode* icu) : icu_(icu), binding_(*icu) {}
    ~BindingStatus() { *icu_ = static_cast<UErrorCode>(binding_); }
    BindingStatus(const BindingStatus&) = delete;
    BindingStatus& operator=(const BindingStatus&) = delete;
    ZORStatus* get() { return &binding_; }

private:
    UErrorCode* icu_;
    ZORStatus binding_;
};

void forward_to_unicode_error(const void* context, UConverterToUnicodeArgs* args, const char* code_units,
                              int32_t length, UConverterCallbackReason reason, UErrorCode* status) {
    const auto* record = static_cast<const CallbackRecord*>(context);
    BindingStatus binding_status(status);
    record->to_callback(record->to_context, args, code_units, length, reason, binding_status.get());
}

void forward_from_unicode_error(const void* context, UConverterFromUnicodeArgs* args, const UChar* code_units,
                                int32_t length, UChar32 code_point, UConverterCallbackReason reason,
                                UErrorCode* status) {
    const auto* record = static_cast<const CallbackRecord*>(context);
    BindingStatus binding_status(status);
    record->from_callback(record->from_context, args, reinterpret_cast<const ZORUnit*>(code_units), length, code_point,
                          reason, binding_status.get());
}

// The binding's first to-Unicode callback: ICU's own; context is the record.
void icu_to_unicode_handling(const void* context, UConverterToUnicodeArgs* args, const char* code_units, int32_t length,
                             UConverterCallbackReason reason, ZORStatus* status) {
    // Here to_context is the record itself, so the same record yields ICU's original callback and
    // context, saved at attach time.
    const auto* record = static_cast<const CallbackRecord*>(context);
    IcuStatus icu_status(status);
    record->icu_to_callback(record->icu_to_context, args, code_units, length, reason, icu_status.get());
}

// The binding's first from-Unicode callback: writes the converter's
// substitution for every unassigned, illegal or irregular input.
void substitute_every_unmappable(const void*, UConverterFromUnicodeArgs* args, const ZORUnit*, int32_t, UChar32,
                                 UConverterCallbackReason reason, ZORStatus* status) {
    // In ICU's enumeration the reset, close and clone reasons come after irregular, so those
    // notifications pass without writing anything.
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    IcuStatus icu_status(status);
    *icu_status.get() = U_ZERO_ERROR;
    ucnv_cbFromUWriteSub(args, 0, icu_status.get());
}

// The converter's record, or NULL for a converter the build did not open.
CallbackRecord* record_of(const UConverter* converter) {
    if (converter == nullptr) {
        return nullptr;
    }
    UConverterToUCallback callback = nullptr;
    const void* context = nullptr;
    ucnv_getToUCallBack(converter, &callback, &context);
    // The forwarder pointer marks converters of this build. With any other callback there is no
    // record, so the context is never taken as one.
    if (callback != forward_to_unicode_error) {
        return nullptr;
    }
    return static_cast<CallbackRecord*>(const_cast<void*>(context));
}

// Checks the status and finds the record of a converter whose callback is being set.
CallbackRecord* record_to_change(const UConverter* converter, ZORStatus* status) {
    if (status == nullptr || U_FAILURE(static_cast<UErrorCode>(*status))) {
        return nullptr;
    }
    CallbackRecord* record = record_of(converter);
    // This covers a null converter and one opened through plain ucnv_open.
    if (record == nullptr) {
        *status = U_ILLEGAL_ARGUMENT_ERROR;
    }
    return record;
}

}  // namespace

bool attach_callback_record(UConverter* converter, UErrorCode* status) {
    auto* record = new (std::nothrow) CallbackRecord{};
    if (record == nullptr) {
        *status = U_MEMORY_ALLOCATION_ERROR;
        return false;
    }
    // Saves ICU's to-Unicode callback before it is replaced, so icu_to_unicode_handling can still
    // reach it.
    ucnv_getToUCallBack(converter, &record->icu_to_callback, &record->icu_to_context);
    record->to_callback = icu_to_unicode_handling;
    record->to_context = record;
    record->from_callback = substitute_every_unmappable;
    record->from_context = nullptr;
    UConverterToUCallback replaced_to = nullptr;
    UConverterFromUCallback replaced_from = nullptr;
    const void* replaced_context = nullptr;
    // Until this succeeds nothing refers to the record, so a failure deletes it here.
    ucnv_setToUCallBack(converter, forward_to_unicode_error, record, &replaced_to, &replaced_context, status);
    if (U_FAILURE(*status)) {
        delete record;
        return false;
    }
    // Installed: from here on closing the converter frees the record.
    ucnv_setFromUCallBack(converter, forward_from_unicode_error, record, &replaced_from, &replaced_context, status);
    // A failure here leaves the to-Unicode forwarder installed, so the caller's
    // close_with_callback_record still finds and frees the record.
    return U_SUCCESS(*status);
}

void close_with_callback_record(UConverter* converter) {
    // Read before closing, because the converter cannot be asked afterwards, and ICU's close
    // notification still goes through the forwarder to the record.
    CallbackRecord* record = record_of(converter);
    ucnv_close(converter);
    delete record;
}

void ucnv_setToUCallBack_3_4(UConverter* converter, ZORToUCallback callback, const void* context,
                             ZORToUCallback* old_callback, const void** old_context, ZORStatus* status) {
    CallbackRecord* record = record_to_change(converter, status);
    if (record == nullptr) {
        return;
    }
    if (old_callback != nullptr) {
        *old_callback = record->to_callback;
    }
    if (old_context != nullptr) {
        *old_context = record->to_context;
    }
    // Only the record changes; ICU keeps calling the forwarder, which picks up the new callback on
    // the next event.
    record->to_callback = callback;
    record->to_context = context;
}

void ucnv_setFromUCallBack_3_4(UConverter* converter, ZORFromUCallback callback, const void* context,
                               ZORFromUCallback* old_callback, const void** old_context, ZORStatus* status) {
    CallbackRecord* record = record_to_change(converter, status);
    if (record == nullptr) {
        return;
    }
    if (old_callback != nullptr) {
        *old_callback = record->from_callback;
    }
    if (old_context != nullptr) {
        *old_context = record->from_context;
    }
    record->from_callback = callback;
    record->from_context = context;
}
