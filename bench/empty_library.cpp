// Nothing: a library with the plugin's dependencies, to time what loading them costs alone.
