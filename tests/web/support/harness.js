// Shared set-up of the browser tests: Debian's Chromium through playwright-core, the
// page server, and a page opened with the emulated editor behind it.

const fs = require ("node:fs");
const os = require ("node:os");
const path = require ("node:path");
const { chromium } = require ("playwright-core");

const { startPageServer } = require ("./page-server");
const { installEditorEmulation } = require ("./editor-emulation");

const repositoryRoot = path.resolve (__dirname, "..", "..", "..");
const webDir = path.join (repositoryRoot, "web");

function juceScriptDir()
{
    const juceDir = process.env.QUIVERA_JUCE_DIR
                 || path.join (os.homedir(), ".cache", "quivera", "src", "juce-8.0.6+ds-2");
    const dir = path.join (juceDir, "modules", "juce_gui_extra", "native", "javascript");

    if (! fs.existsSync (path.join (dir, "index.js")))
        throw new Error (`the framework's page scripts are not in ${dir}: set QUIVERA_JUCE_DIR to a JUCE 8 tree`);

    return dir;
}

// Where screenshots go: the build folder when ctest runs the suite, else a temporary folder.
let artefacts;

function artefactDir()
{
    if (artefacts === undefined)
    {
        artefacts = process.env.QUIVERA_WEB_ARTEFACTS || fs.mkdtempSync (path.join (os.tmpdir (), "quivera-web-"));
        fs.mkdirSync (artefacts, { recursive: true });
    }

    return artefacts;
}

const CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
];

// One browser and one server for a test file; each page gets a context of its own.
async function startSession()
{
    const userDataDir = fs.mkdtempSync (path.join (os.tmpdir (), "quivera-chromium-"));
    const server = await startPageServer ({
        webDir,
        juceScriptDir: juceScriptDir(),
        imageDir: process.env.QUIVERA_WEB_IMAGE_DIR || path.join (webDir, "img"),
    });

    // A persistent context is how Playwright takes a profile folder of our own: a fresh
    // one per session, removed at the end.
    const browserContext = await chromium.launchPersistentContext (userDataDir, {
        executablePath: process.env.QUIVERA_CHROMIUM || "/usr/bin/chromium",
        headless: true,
        args: CHROMIUM_FLAGS,
        viewport: { width: 600, height: 400 },
    });

    return {
        server,
        browserContext,

        async openPage (options = {})
        {
            const page = await browserContext.newPage();
            await page.setViewportSize (options.viewport || { width: 600, height: 400 });

            const consoleMessages = [];
            const pageErrors = [];

            page.on ("console", (message) => consoleMessages.push (message));
            page.on ("pageerror", (error) => pageErrors.push (error));

            if (options.javaScriptEnabled === false)
            {
                const devTools = await browserContext.newCDPSession (page);
                await devTools.send ("Emulation.setScriptExecutionDisabled", { value: true });
            }
            else
            {
                await page.addInitScript (installEditorEmulation, options.editor || {});
                await page.addInitScript ({ path: path.join (juceScriptDir(), "check_native_interop.js") });
            }

            await page.goto (server.url + (options.path || "/"));

            if (options.waitUntilReady !== false && options.javaScriptEnabled !== false)
                await waitUntilReady (page);

            return { page, consoleMessages, pageErrors };
        },

        async close()
        {
            await browserContext.close();
            await server.close();
            fs.rmSync (userDataDir, { recursive: true, force: true });
        },
    };
}

async function settle (page)
{
    await page.evaluate (() => window.__quiveraEditor.settle());
}

// The page has asked for the preset list, the relays have reported (unless held) and
// every answer has arrived.
async function waitUntilReady (page)
{
    await page.waitForFunction (() => window.__quiveraEditor !== undefined
                                      && window.__quiveraEditor.nativeCalls.some ((call) => call.name === "getPresetList"));
    await settle (page);
}

// Calls a method of the emulated editor in the page and gives back its answer.
async function callEditor (page, method, ...args)
{
    return page.evaluate (([method, args]) => window.__quiveraEditor[method] (...args), [method, args]);
}

// Reads a property of the emulated editor (a record, or a value).
async function editorRecord (page, name)
{
    return page.evaluate ((name) => window.__quiveraEditor[name], name);
}

// The texts of the console messages of one type that start with a prefix.
function consoleTexts (messages, type, prefix = "")
{
    return messages.filter ((m) => m.type() === type && m.text().startsWith (prefix)).map ((m) => m.text());
}

module.exports = { startSession, settle, callEditor, editorRecord, consoleTexts, artefactDir };
