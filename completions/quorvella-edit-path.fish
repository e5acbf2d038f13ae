# fish, at start-up (vendor_conf.d): quorvella-edit completed where it is
# named by its path and not on the PATH (/usr/games/quorvella-edit as
# root), where fish loads no completion by the command's name.
complete -p '*/quorvella-edit' -f -a '(__quorvella_edit_complete)'
