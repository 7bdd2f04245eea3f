// The preset bar module on its own: PresetManager's methods, answers, messages and
// errors, createPresetBar and the window globals. Each test makes its own managers in
// the served page, next to the page's own one, and talks to the same emulated editor.

const { describe, test, before, after } = require ("node:test");
const assert = require ("node:assert/strict");

const { startSession, settle, callEditor, editorRecord } = require ("./support/harness");

let session;

before (async () => { session = await startSession(); });
after (async () => { await session.close(); });

// Runs fn in the page with the module's exports, the framework's getNativeFunction, a
// fresh display element and makeManager, which makes a manager bound to the editor whose
// callbacks write to log (window.log, kept across calls).
async function inPage (page, fn, arg)
{
    return page.evaluate (async ([source, arg]) =>
    {
        const module = await import ("/modules/preset-manager.js");
        const { getNativeFunction } = await import ("/js/juce/index.js");
        const display = document.createElement ("span");
        const log = window.log = window.log || [];

        const makeManager = () => new module.PresetManager ({
            displayElement: display,
            getNativeFunction,
            onPresetChanged: (name) => log.push (["changed", name]),
            onPresetListUpdated: (list) => log.push (["list", list.length]),
        });

        const run = new Function ("return (" + source + ");") ();
        return run ({ ...module, getNativeFunction, display, log, makeManager }, arg);
    }, [fn.toString(), arg]);
}

async function openQuietPage (editor = {})
{
    const opened = await session.openPage ({ editor });
    await callEditor (opened.page, "clearRecords");
    opened.consoleMessages.length = 0;
    return opened;
}

function messagesOf (consoleMessages, type)
{
    return consoleMessages.filter ((m) => m.type() === type).map ((m) => m.text());
}

describe ("refresh and initialize", () =>
{
    test ("initialize binds the ten functions, refreshes, and a second call does nothing", async () =>
    {
        const { page } = await openQuietPage ({ currentPreset: "Subtle" });

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            const first = { initialized: manager.isInitialized, current: manager.getCurrentPreset(), shown: env.display.textContent };
            const bound = ["_savePreset", "_savePresetWithDialog", "_loadPreset", "_loadPresetFromFile", "_getPresetList",
                           "_getCurrentPreset", "_selectNextPreset", "_selectPreviousPreset", "_deletePreset", "_isFactoryPreset"]
                .filter ((name) => typeof manager[name] === "function");
            window.__again = manager;
            return { first, bound, log: env.log.splice (0) };
        });

        assert.deepEqual (result.first, { initialized: true, current: "Subtle", shown: "Subtle" });
        assert.equal (result.bound.length, 10);
        assert.deepEqual (result.log, [["list", 10]]);
        assert.deepEqual ((await editorRecord (page, "nativeCalls")).map ((c) => c.name), ["getCurrentPreset", "getPresetList"]);

        await callEditor (page, "clearRecords");
        await page.evaluate (() => window.__again.initialize());
        await settle (page);
        assert.deepEqual (await editorRecord (page, "nativeCalls"), []);

        await page.close();
    });

    test ("an empty list is kept, and still reported", async () =>
    {
        const { page } = await openQuietPage ({ factoryPresets: [], currentPreset: "" });

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            return { list: manager.getPresetList(), current: manager.getCurrentPreset(), log: env.log.splice (0) };
        });

        assert.deepEqual (result, { list: [], current: "Default", log: [["list", 0]] });
        await page.close();
    });

    test ("without getNativeFunction it reports the missing function, binds nothing, and can start later", async () =>
    {
        const { page, consoleMessages } = await openQuietPage();

        const result = await inPage (page, async ({ PresetManager, getNativeFunction, display }) =>
        {
            const next = document.createElement ("button");
            const manager = new PresetManager ({ displayElement: display, nextButton: next });
            await manager.initialize();
            next.click();
            const before = { initialized: manager.isInitialized, bound: manager._loadPreset };

            manager.getNativeFunction = getNativeFunction;
            await manager.initialize();
            return { before, after: manager.isInitialized, shown: display.textContent };
        });
        await settle (page);

        assert.deepEqual (result, { before: { initialized: false, bound: null }, after: true, shown: "Default" });
        assert.deepEqual (messagesOf (consoleMessages, "error"), ["[PresetManager] getNativeFunction not provided - native functions unavailable"]);
        // The click before the start reached no native function.
        assert.deepEqual ((await editorRecord (page, "nativeCalls")).map ((c) => c.name), ["getCurrentPreset", "getPresetList"]);

        await page.close();
    });

    test ("waits for the framework's backend before it starts", async () =>
    {
        const { page } = await openQuietPage();

        const result = await inPage (page, async (env) =>
        {
            const backend = window.__JUCE__.backend;
            delete window.__JUCE__.backend;
            const manager = env.makeManager();
            const started = manager.initialize();
            await new Promise ((resolve) => setTimeout (resolve, 120));
            const whileMissing = manager.isInitialized;
            window.__JUCE__.backend = backend;
            await started;
            return { whileMissing, after: manager.isInitialized };
        });

        assert.deepEqual (result, { whileMissing: false, after: true });
        await page.close();
    });
});

describe ("loading and stepping", () =>
{
    test ("loadPreset takes the name only when the editor loads it", async () =>
    {
        const { page } = await openQuietPage ({ failingLoads: ["Subtle"] });

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            env.log.length = 0;
            const failed = await manager.loadPreset ("Subtle");
            const afterFailure = env.display.textContent;
            const loaded = await manager.loadPreset ("Glitch");
            return { failed, afterFailure, loaded, shown: env.display.textContent, current: manager.getCurrentPreset(), log: env.log };
        });

        assert.deepEqual (result, { failed: false, afterFailure: "Default", loaded: true, shown: "Glitch", current: "Glitch", log: [["changed", "Glitch"]] });
        await page.close();
    });

    test ("a step whose answer is empty loads nothing and gives false", async () =>
    {
        const { page } = await openQuietPage ({ factoryPresets: [], currentPreset: "" });

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            return [await manager.selectNext(), await manager.selectPrevious()];
        });

        assert.deepEqual (result, [false, false]);
        assert.deepEqual (await callEditor (page, "callsOf", "loadPreset"), []);
        await page.close();
    });
});

describe ("saving", () =>
{
    test ("a blank name is refused with a warning and no native call", async () =>
    {
        const { page, consoleMessages } = await openQuietPage();

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            return [await manager.savePreset ("   "), await manager.savePreset (""), await manager.savePreset()];
        });

        assert.deepEqual (result, [false, false, false]);
        assert.deepEqual (messagesOf (consoleMessages, "warning"), Array (3).fill ("[PresetManager] Empty preset name"));
        assert.deepEqual (await callEditor (page, "callsOf", "savePreset"), []);
        await page.close();
    });

    test ("a name is saved and shown without the blanks around it; the list is read again", async () =>
    {
        const { page } = await openQuietPage();

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            env.log.length = 0;
            const saved = await manager.savePreset ("  Warm Pad  ");
            return { saved, shown: env.display.textContent, list: manager.getPresetList().includes ("Warm Pad"), log: env.log };
        });

        assert.deepEqual (result, { saved: true, shown: "Warm Pad", list: true, log: [["list", 11], ["changed", "Warm Pad"]] });
        assert.deepEqual (await callEditor (page, "callsOf", "savePreset"), [["Warm Pad"]]);
        await page.close();
    });

    test ("a refused save changes nothing", async () =>
    {
        const { page } = await openQuietPage();

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            env.log.length = 0;
            return { saved: await manager.savePreset ("Glitch"), shown: env.display.textContent, log: env.log };
        });

        assert.deepEqual (result, { saved: false, shown: "Default", log: [] });
        await page.close();
    });
});

describe ("dialogs", () =>
{
    test ("answers pass through on success; any other answer gives success false and an empty name", async () =>
    {
        const { page } = await openQuietPage();
        await callEditor (page, "queueDialog", "savePresetWithDialog", { fileName: "Warm Pad" });
        await callEditor (page, "queueDialog", "savePresetWithDialog", { cancel: true });
        await callEditor (page, "queueDialog", "savePresetWithDialog", { raw: null });
        await callEditor (page, "queueDialog", "loadPresetFromFile", { fileName: "Found" });
        await callEditor (page, "queueDialog", "loadPresetFromFile", { raw: { success: "yes", name: "Odd" } });

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            env.log.length = 0;
            const answers = [
                await manager.saveWithDialog(),
                await manager.saveWithDialog(),
                await manager.saveWithDialog(),
                await manager.loadFromFile(),
                await manager.loadFromFile(),
            ];
            return { answers, shown: env.display.textContent, log: env.log };
        });

        assert.deepEqual (result.answers, [
            { success: true, name: "Warm Pad" },
            { success: false, name: "" },
            { success: false, name: "" },
            { success: true, name: "Found" },
            { success: false, name: "" },
        ]);
        assert.equal (result.shown, "Found");
        assert.deepEqual (result.log, [["list", 11], ["changed", "Warm Pad"], ["list", 11], ["changed", "Found"]]);
        await page.close();
    });

    test ("a successful load without a name shows \"Loaded Preset\" until the refresh answers", async () =>
    {
        const { page } = await openQuietPage();
        await callEditor (page, "queueDialog", "loadPresetFromFile", { raw: { success: true, name: "" } });

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            const shown = [];
            new MutationObserver (() => shown.push (env.display.textContent)).observe (env.display, { childList: true, characterData: true, subtree: true });
            let duringRefresh;
            const refresh = manager.refresh.bind (manager);
            manager.refresh = async () => { duringRefresh = manager.getCurrentPreset(); await refresh(); };
            const answer = await manager.loadFromFile();
            await new Promise ((resolve) => setTimeout (resolve, 0));
            return { answer, duringRefresh, shown };
        });

        assert.deepEqual (result.answer, { success: true, name: "" });
        assert.equal (result.duringRefresh, "Loaded Preset");
        assert.equal (result.shown[0], "Loaded Preset");
        await page.close();
    });

    test ("a dialog that stays open leaves its call pending while other calls go on", async () =>
    {
        const { page } = await openQuietPage();
        await callEditor (page, "queueDialog", "savePresetWithDialog", { hold: true });

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            let settled = false;
            manager.saveWithDialog().then (() => { settled = true; });
            const loaded = await manager.loadPreset ("Glitch");
            await new Promise ((resolve) => setTimeout (resolve, 50));
            return { settled, loaded };
        });

        assert.deepEqual (result, { settled: false, loaded: true });
        await page.close();
    });
});

describe ("deleting", () =>
{
    test ("a factory preset is refused with a warning and never deleted", async () =>
    {
        const { page, consoleMessages } = await openQuietPage();

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            return manager.deletePreset ("Glitch");
        });

        assert.equal (result, false);
        assert.deepEqual (messagesOf (consoleMessages, "warning"), ["[PresetManager] Cannot delete factory presets"]);
        assert.deepEqual (await callEditor (page, "callsOf", "deletePreset"), []);
        await page.close();
    });

    test ("a user preset is deleted and the refresh shows the editor's new current name", async () =>
    {
        const { page } = await openQuietPage ({ userPresets: ["Warm Pad"], currentPreset: "Warm Pad" });

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            env.log.length = 0;
            const deleted = await manager.deletePreset ("Warm Pad");
            return { deleted, shown: env.display.textContent, list: manager.getPresetList().length, log: env.log };
        });

        assert.deepEqual (result, { deleted: true, shown: "Default", list: 10, log: [["list", 10]] });
        assert.deepEqual (await callEditor (page, "callsOf", "isFactoryPreset"), [["Warm Pad"]]);
        await page.close();
    });

    test ("promptDelete asks about the current preset and deletes only when confirmed", async () =>
    {
        const { page } = await openQuietPage ({ userPresets: ["Warm Pad", "Other"], currentPreset: "Warm Pad" });
        const questions = [];
        let answer = false;
        page.on ("dialog", async (dialog) =>
        {
            questions.push ([dialog.type(), dialog.message()]);
            await (answer ? dialog.accept() : dialog.dismiss());
        });

        await inPage (page, async (env) =>
        {
            window.__manager = env.makeManager();
            await window.__manager.initialize();
        });

        await page.evaluate (() => window.__manager.promptDelete());
        await settle (page);
        assert.deepEqual (await callEditor (page, "callsOf", "deletePreset"), []);

        answer = true;
        await page.evaluate (() => window.__manager.promptDelete());
        await settle (page);
        assert.deepEqual (await callEditor (page, "callsOf", "deletePreset"), [["Warm Pad"]]);
        assert.deepEqual (questions, [["confirm", "Delete preset \"Warm Pad\"?"], ["confirm", "Delete preset \"Warm Pad\"?"]]);

        await page.close();
    });
});

describe ("errors", () =>
{
    // Every asynchronous method of a manager whose functions were never bound.
    const CASES = [
        { method: "refresh", args: [], text: "[PresetManager] Refresh failed:", result: null },
        { method: "loadPreset", args: ["Glitch"], text: "[PresetManager] Load failed:", result: false },
        { method: "selectNext", args: [], text: "[PresetManager] selectNext failed:", result: false },
        { method: "selectPrevious", args: [], text: "[PresetManager] selectPrevious failed:", result: false },
        { method: "savePreset", args: ["Warm Pad"], text: "[PresetManager] Save failed:", result: false },
        { method: "saveWithDialog", args: [], text: "[PresetManager] saveWithDialog failed:", result: { success: false, name: "" } },
        { method: "loadFromFile", args: [], text: "[PresetManager] loadFromFile failed:", result: { success: false, name: "" } },
        { method: "deletePreset", args: ["Warm Pad"], text: "[PresetManager] Delete failed:", result: false },
        { method: "isFactoryPreset", args: ["Glitch"], text: "[PresetManager] isFactoryPreset failed:", result: false },
    ];

    test ("each method of an unstarted manager reports its own text with the error, and answers failure", async () =>
    {
        const { page, consoleMessages } = await openQuietPage();

        for (const { method, args, text, result } of CASES)
        {
            consoleMessages.length = 0;

            const answer = await inPage (page, async ({ PresetManager, getNativeFunction }, [method, args]) =>
            {
                const manager = new PresetManager ({ getNativeFunction });
                const value = await manager[method] (...args);
                return value === undefined ? null : value;
            }, [method, args]);

            assert.deepEqual (answer, result, method);

            const errors = consoleMessages.filter ((m) => m.type() === "error");
            assert.equal (errors.length, 1, `${method}: ${errors.map ((m) => m.text())}`);

            const [first, second] = errors[0].args();
            assert.equal (await first.jsonValue(), text, method);
            assert.equal (await second.evaluate ((error) => error instanceof Error), true, `${method} logs the caught error`);
        }

        assert.deepEqual (await editorRecord (page, "nativeCalls"), []);
        await page.close();
    });

    test ("an error thrown by a callback is caught by the method that called it", async () =>
    {
        const { page, consoleMessages } = await openQuietPage();

        const result = await inPage (page, async ({ PresetManager, getNativeFunction }) =>
        {
            const manager = new PresetManager ({
                getNativeFunction,
                onPresetChanged: () => { throw new Error ("changed"); },
                onPresetListUpdated: () => { throw new Error ("listed"); },
            });
            await manager.initialize();
            return { initialized: manager.isInitialized, loaded: await manager.loadPreset ("Glitch") };
        });

        assert.deepEqual (result, { initialized: true, loaded: false });
        assert.deepEqual (messagesOf (consoleMessages, "error").map ((text) => text.split (":")[0] + ":"),
                          ["[PresetManager] Refresh failed:", "[PresetManager] Load failed:"]);
        await page.close();
    });
});

describe ("module surface", () =>
{
    test ("getPresetList gives a copy and getCurrentPreset the cached name", async () =>
    {
        const { page } = await openQuietPage();

        const result = await inPage (page, async (env) =>
        {
            const manager = env.makeManager();
            await manager.initialize();
            const copy = manager.getPresetList();
            copy.length = 0;
            copy.push ("Changed");
            return { again: manager.getPresetList().length, different: manager.getPresetList() !== manager.presetList, current: manager.getCurrentPreset() };
        });

        assert.deepEqual (result, { again: 10, different: true, current: "Default" });
        await page.close();
    });

    test ("the window globals name the class and createPresetBar", async () =>
    {
        const { page } = await openQuietPage();

        const same = await inPage (page, async ({ PresetManager, createPresetBar }) =>
            window.BrenvikPresetManager === PresetManager && window.createPresetBar === createPresetBar);

        assert.equal (same, true);
        await page.close();
    });

    test ("createPresetBar builds a working bar, or reports a missing container", async () =>
    {
        const { page, consoleMessages } = await openQuietPage ({ currentPreset: "Subtle" });

        const result = await inPage (page, async ({ createPresetBar, getNativeFunction }) =>
        {
            const missing = createPresetBar ("noSuchContainer", { getNativeFunction });

            const container = document.createElement ("div");
            container.id = "extraBar";
            container.innerHTML = "<p>old content</p>";
            document.body.appendChild (container);

            const manager = createPresetBar ("extraBar", { getNativeFunction });
            await window.__quiveraEditor.settle();

            const bar = container.firstElementChild;
            return {
                missing,
                children: container.children.length,
                bar: [bar.className, bar.getAttribute ("style")],
                items: [...bar.children].map ((e) => [e.tagName, e.className, e.title, e.textContent, e.getAttribute ("style")]),
                initialized: manager.isInitialized,
                display: manager.displayElement === bar.children[1],
            };
        });

        assert.equal (result.missing, null);
        assert.deepEqual (messagesOf (consoleMessages, "error"), ["[PresetManager] Container not found: noSuchContainer"]);
        assert.equal (result.children, 1);
        assert.deepEqual (result.bar, ["preset-bar", "display: flex; align-items: center; gap: 8px;"]);
        assert.deepEqual (result.items, [
            ["BUTTON", "preset-prev", "Previous preset", "<", null],
            ["SPAN", "preset-name", "", "Subtle", "min-width: 120px; text-align: center;"],
            ["BUTTON", "preset-next", "Next preset", ">", null],
            ["BUTTON", "preset-load", "Load preset from file", "Load", null],
            ["BUTTON", "preset-save", "Save preset", "Save", null],
        ]);
        assert.equal (result.initialized, true);
        assert.equal (result.display, true);

        await callEditor (page, "clearRecords");
        await page.click ("#extraBar .preset-next");
        await settle (page);
        assert.deepEqual ((await editorRecord (page, "nativeCalls")).map ((c) => [c.name, ...c.params]),
                          [["selectNextPreset"], ["loadPreset", "Synced Sidechain"]]);
        assert.equal (await page.textContent ("#extraBar .preset-name"), "Synced Sidechain");

        await page.close();
    });
});
