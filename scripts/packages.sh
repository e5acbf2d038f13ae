# shellcheck shell=bash
# Sourced by the build scripts and the GitHub Action: makes sure the Debian
# packages named are installed. As root it installs what is missing, and so
# through sudo where PACKAGES_WITH_SUDO is set (a CI runner); otherwise it
# prints the apt-get line to run and stops.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ] && [ -n "${PACKAGES_WITH_SUDO-}" ]; then
        sudo=(sudo)
    elif [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

# The packages the build needs, plus the compiler that CXX names, in the
# array BUILD_PACKAGES.
build_packages() {
    BUILD_PACKAGES=(cmake make libncurses-dev)
    case "${CXX:-g++}" in
        *clang*) BUILD_PACKAGES+=(clang) ;;
        *) BUILD_PACKAGES+=(g++) ;;
    esac
}
