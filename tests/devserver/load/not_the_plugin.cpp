// A library that loads and does nothing: what a wrong --plugin names, such as another
// plugin's library or a build of something else.
int NotThePluginMarker() { return 0; }
