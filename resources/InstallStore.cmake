# Installs the built preset store (TESSAPHON_BUILT_STORE) as the store folder "save" of the
# install folder, without losing anything the user keeps there:
#   - a factory bank is renewed: the new one is copied beside the old, then takes its place, so
#     that an instrument never reads half a bank; only a bank that is itself marked FACTORY is
#     ever replaced;
#   - a user bank and the MIDI-learn map, controlMidi, are copied only where nothing is yet: the
#     user's presets and bindings are never overwritten;
#   - nothing is written, renamed or removed through a symbolic link: a link where the store
#     folder or a bank folder would be stops the install;
#   - the clean-shutdown marker goes, so that the next instance scans the store instead of
#     trusting a tree cache written before the install.

set(install_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(store "${install_folder}/save")

function(refuse_link path)
    if(IS_SYMLINK "${path}")
        message(FATAL_ERROR "${path} is a symbolic link: the presets are not installed through it")
    endif()
endfunction()

function(absent path result)
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        set(${result} FALSE PARENT_SCOPE)
    else()
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

# Copies what (a file or folder of the built store) into the store unless the store has it.
function(install_unless_there what description)
    absent("${store}/${what}" is_absent)
    if(is_absent)
        message(STATUS "Installing ${description}: ${store}/${what}")
        file(COPY "${TESSAPHON_BUILT_STORE}/${what}" DESTINATION "${store}")
    else()
        message(STATUS "Keeping the user's ${store}/${what}")
    endif()
endfunction()

# Whether a bank's name file names a factory bank: a name, then the word FACTORY.
function(is_factory_bank bank_folder result)
    set(${result} FALSE PARENT_SCOPE)
    set(name_file "${bank_folder}/NomPreset")
    if(EXISTS "${name_file}" AND NOT IS_SYMLINK "${name_file}" AND NOT IS_DIRECTORY "${name_file}")
        file(READ "${name_file}" words)
        string(REGEX MATCH "^[ \t\r\n]*[^ \t\r\n]+[ \t\r\n]+FACTORY([ \t\r\n]|$)" mark "${words}")
        if(mark)
            set(${result} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

refuse_link("${store}")
if(EXISTS "${store}" AND NOT IS_DIRECTORY "${store}")
    message(FATAL_ERROR "${store} is not a folder: the presets are not installed")
endif()
file(MAKE_DIRECTORY "${store}")

file(GLOB built_banks LIST_DIRECTORIES true RELATIVE "${TESSAPHON_BUILT_STORE}"
     "${TESSAPHON_BUILT_STORE}/P*")
foreach(bank IN LISTS built_banks)
    set(target "${store}/${bank}")
    refuse_link("${target}")
    is_factory_bank("${TESSAPHON_BUILT_STORE}/${bank}" factory)
    if(NOT factory)
        install_unless_there("${bank}" "the user bank")
        continue()
    endif()

    absent("${target}" is_absent)
    is_factory_bank("${target}" replaceable)
    if(NOT is_absent AND NOT replaceable)
        message(WARNING "${target} is not a factory bank: it is kept as it is and the factory "
                        "bank is not installed")
        continue()
    endif()
    message(STATUS "Installing the factory bank: ${target}")
    set(staged "${target}.new")
    set(replaced "${target}.old")
    file(REMOVE_RECURSE "${staged}" "${replaced}")
    file(COPY "${TESSAPHON_BUILT_STORE}/${bank}/" DESTINATION "${staged}")
    if(NOT is_absent)
        file(RENAME "${target}" "${replaced}")
    endif()
    file(RENAME "${staged}" "${target}")
    file(REMOVE_RECURSE "${replaced}")
endforeach()

install_unless_there(controlMidi "the MIDI-learn map")

file(REMOVE "${install_folder}/session.dat")
