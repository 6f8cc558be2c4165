#!/bin/sh
# Runs a command with Wine's DLL load order for the Windows build: no Mono or Gecko installers,
# and a DLL named version.dll in a program's own folder (the host's, as on a real server) loaded
# before Wine's built-in one of that name. The entries are separated by ';', which the build's
# lists of arguments cannot carry.
WINEDLLOVERRIDES='mscoree,mshtml=;version=n,b' exec "$@"
