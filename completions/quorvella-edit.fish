# fish: the completion of quorvella-edit, which __quorvella_edit_complete
# (autoloaded from vendor_functions.d) computes.
complete -c quorvella-edit -e
complete -c quorvella-edit -f -a '(__quorvella_edit_complete)'
