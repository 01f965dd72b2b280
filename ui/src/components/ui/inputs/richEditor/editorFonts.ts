// The editor's serif face is packed with the UI like every other font, so answers look the same
// on a computer without a network. DM Mono is already loaded by the global style sheet.
import "@fontsource/fraunces/latin-400.css";
import "@fontsource/fraunces/latin-600.css";
import "@fontsource/fraunces/latin-400-italic.css";
