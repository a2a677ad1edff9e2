# Each floor of the program sees the headers of its own floor and of the floors below it, and no others.
# A floor's include root is a folder in the build tree holding links to just the source folders that
# floor may use, so a header of a higher floor is not found at all: an include that reaches upwards is
# a build error rather than a convention.
set(KM_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# km_include_root(<root> <link name> <source folder> [<link name> <source folder>]...)
function(km_include_root root)
    set(root_dir ${KM_INCLUDE_ROOTS}/${root})
    file(MAKE_DIRECTORY ${root_dir})
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs link_name source_dir)
        file(CREATE_LINK ${source_dir} ${root_dir}/${link_name} SYMBOLIC)
    endwhile()
endfunction()

# The stand-ins for the platform, included as "standins/<layer>/...".
km_include_root(standins standins ${CMAKE_SOURCE_DIR}/standins)
# The engine core and the resources: everything below the editor and the game.
km_include_root(engine core ${CMAKE_SOURCE_DIR}/source/core resources ${CMAKE_SOURCE_DIR}/source/resources)
# The menus' components, above the engine core and the resources.
km_include_root(ui ui ${CMAKE_SOURCE_DIR}/source/ui)
km_include_root(editor editor ${CMAKE_SOURCE_DIR}/source/editor)
