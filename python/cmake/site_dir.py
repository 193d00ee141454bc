"""Prints the folder under the prefix given from which this Python imports packages: the one that
cmake --install fills with the package korimo.

    python3 site_dir.py PREFIX

The platlib of each of the interpreter's install schemes for that prefix, the first that the
interpreter searches (Debian's dist-packages under /usr, a venv's site-packages, the user's
site-packages under ~/.local); else the first folder of packages that it searches under the
prefix (Debian's /usr/local/lib/pythonX.Y/dist-packages); else the platlib of the standard
scheme, with a note on standard error that PYTHONPATH must name it.
"""
import os
import site
import sys
import sysconfig


def main():
    prefix = os.path.abspath(sys.argv[1])
    # sys.path holds the folders that exist; site names those it would search once they do.
    searched = [os.path.abspath(path) for path in site.getsitepackages() + sys.path if path]
    if site.ENABLE_USER_SITE:
        searched.append(os.path.abspath(site.getusersitepackages()))
    schemes = ["deb_system", sysconfig.get_default_scheme(), "venv", "posix_prefix"]
    variables = {"base": prefix, "platbase": prefix}
    for scheme in schemes:
        if scheme not in sysconfig.get_scheme_names():
            continue
        folder = os.path.abspath(sysconfig.get_path("platlib", scheme, vars=variables))
        if folder in searched:
            print(folder)
            return
    for folder in searched:
        if (os.path.basename(folder) in ("site-packages", "dist-packages")
                and os.path.commonpath([prefix, folder]) == prefix):
            print(folder)
            return
    folder = sysconfig.get_path("platlib", "posix_prefix", vars=variables)
    print(f"korimo: {sys.executable} does not search {prefix} for packages; "
          f"set PYTHONPATH={folder}", file=sys.stderr)
    print(folder)


if __name__ == "__main__":
    main()
