# The layers of src/, bottom up: each folder is one static library, korva_<folder>,
# that links only the layers before it here. This list is the one statement of the
# order: src/CMakeLists.txt builds the libraries and the layer manifest that the
# checks of tools/ read from it. config, messages and collate_icu use none of
# one another: they stand in the order of the highest layer each reaches (config
# files, messages and collate_icu convert), and collate_icu, which hands its
# builder down to the collation holder and which nothing uses, comes last.
set(KORVA_LAYERS
  platform
  core
  locale
  collate
  files
  schedule
  runtime_locale
  convert
  config
  messages
  collate_icu)
