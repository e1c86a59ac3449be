# Build-time settings of the encrypted INI envelope. Files written with one set
# of values are read back only with the same values, so an installation keeps
# them fixed. Bytes derived from them (check bytes, restored first bytes) are
# computed by the compiler, never configured.
set(KORVA_INI_CIPHER_START "0x6A09E667" CACHE STRING
  "Start value of the INI cipher's table (32-bit)")
set(KORVA_INI_CIPHER_STEP "0xBB67AE85" CACHE STRING
  "Step of the INI cipher's table (32-bit, odd)")
set(KORVA_INI_LEGACY_KEY "0x3C, 0x6E, 0xF3, 0x72, 0xA5, 0x4F, 0xF5, 0x3A, 0x51, 0x0E, 0x52, 0x7F, 0x9B, 0x05" CACHE STRING
  "The 14 bytes of the legacy INI block scramble's key")
set(KORVA_INI_CRYPT_SIG "0x4B, 0x8F, 0xFE, 0x01, 0xC0, 0xFF, 0x9A, 0x07" CACHE STRING
  "The 8 bytes of CryptSig; bytes 1 to 7 sign the header of bound INI files")
set(KORVA_INI_SHORT_MAGIC "KRVs" CACHE STRING "4-character ASCII magic of the short INI envelope")
set(KORVA_INI_LONG_MAGIC "KRVl" CACHE STRING "4-character ASCII magic of the long INI envelope")
set(KORVA_INI_SHORT_TAG "0xF8" CACHE STRING "First byte of every short INI envelope")
set(KORVA_INI_LONG_TAG "0xF9" CACHE STRING "First byte of every long INI envelope")

set(korva_generated_include_dir ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ini_envelope_settings.h.in
  ${korva_generated_include_dir}/config/envelope/ini_envelope_settings.h @ONLY)
