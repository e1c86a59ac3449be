# Build-time setting of pagegen: the host of the maker's update service, which
# the update query URLs and the update-check pages name after "http://". A
# deployment that runs its own service sets KORVA_UPDATE_SERVICE_HOST.
set(KORVA_UPDATE_SERVICE_HOST "updates.nimbrel.com" CACHE STRING
  "Host (and optional :port) of the update service named by pagegen's URLs and pages")
# The host is written into URLs and HTML attributes as it is, so only the
# characters of a host name (and a port) are accepted.
if(NOT KORVA_UPDATE_SERVICE_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
  message(FATAL_ERROR "KORVA_UPDATE_SERVICE_HOST '${KORVA_UPDATE_SERVICE_HOST}' is not a host name with an optional :port")
endif()

set(pagegen_generated_include_dir ${CMAKE_BINARY_DIR}/generated/pagegen)
configure_file(${CMAKE_CURRENT_LIST_DIR}/update_service_settings.h.in
  ${pagegen_generated_include_dir}/update_service_settings.h @ONLY)
