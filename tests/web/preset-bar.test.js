// The page's preset bar and its preset list, driven by mouse against the emulated
// editor's preset library and file dialogs.

const { describe, test, before, after } = require ("node:test");
const assert = require ("node:assert/strict");

const { startSession, settle, callEditor, editorRecord } = require ("./support/harness");

let session;

before (async () => { session = await startSession(); });
after (async () => { await session.close(); });

const FACTORY_ORDER = ["Auto-Pan", "Default", "Fast Chop", "Glitch", "Helicopter", "Slow Pulse",
                       "Subtle", "Synced Sidechain", "Vintage Amp", "Wide Stereo"];

async function clickAndSettle (page, selector)
{
    await page.click (selector);
    await settle (page);
}

const presetName = (page) => page.textContent ("#presetName");
const dropdownShown = (page) => page.evaluate (() => document.getElementById ("presetDropdown").classList.contains ("show"));

// The open list as the user sees it: each row's text and the look that its classes give.
function readDropdown (page)
{
    return page.evaluate (() => [...document.getElementById ("presetDropdown").children].map ((row) => ({
        text: row.textContent,
        classes: [...row.classList],
        italic: getComputedStyle (row).fontStyle === "italic",
        bold: Number (getComputedStyle (row).fontWeight) >= 700,
    })));
}

// The open list is one section: the "Factory" header, then every name in the given order,
// each in the factory look, the current one marked.
function assertOneSection (rows, names, currentName)
{
    assert.deepEqual (rows[0], { text: "Factory", classes: ["preset-dropdown-header"], italic: false, bold: true });
    assert.deepEqual (rows.slice (1).map ((row) => row.text), names);

    for (const row of rows.slice (1))
    {
        const current = row.text === currentName;
        assert.deepEqual (row.classes, ["preset-dropdown-item", "factory", ...(current ? ["active"] : [])], row.text);
        assert.equal (row.italic, true, row.text);
        assert.equal (row.bold, current, row.text);
    }
}

describe ("stepping", () =>
{
    test ("next and previous load the neighbouring presets and the controls follow", async () =>
    {
        const { page } = await session.openPage();
        await callEditor (page, "clearRecords");

        await clickAndSettle (page, "#nextPreset");
        assert.equal (await presetName (page), "Fast Chop");
        assert.deepEqual (await editorRecord (page, "nativeCalls"), [
            { name: "selectNextPreset", params: [] },
            { name: "loadPreset", params: ["Fast Chop"] },
        ]);
        assert.equal (await page.textContent ("#speedValue"), "15.0 Hz");
        assert.equal (await page.inputValue ("#waveformSelect"), "4");

        await clickAndSettle (page, "#prevPreset");
        await clickAndSettle (page, "#prevPreset");
        assert.equal (await presetName (page), "Auto-Pan");
        assert.equal (await page.evaluate (() => document.getElementById ("panButton").classList.contains ("active")), true);

        // Stepping and loading leave the cached list alone.
        assert.deepEqual (await callEditor (page, "callsOf", "getPresetList"), []);
        await page.close();
    });

    test ("wraps around at the ends of the list", async () =>
    {
        const { page } = await session.openPage ({ editor: { currentPreset: "Wide Stereo" } });

        await clickAndSettle (page, "#nextPreset");
        assert.equal (await presetName (page), "Auto-Pan");
        await clickAndSettle (page, "#prevPreset");
        assert.equal (await presetName (page), "Wide Stereo");

        await page.close();
    });

    test ("a step whose load fails keeps the name", async () =>
    {
        const { page } = await session.openPage ({ editor: { failingLoads: ["Fast Chop"] } });

        await clickAndSettle (page, "#nextPreset");
        assert.equal (await presetName (page), "Default");
        assert.equal (await callEditor (page, "currentPreset"), "Default");

        await page.close();
    });
});

describe ("file dialogs", () =>
{
    test ("Save: the chosen name becomes current and the list is read again", async () =>
    {
        const { page } = await session.openPage();
        await callEditor (page, "queueDialog", "savePresetWithDialog", { fileName: "Warm Pad" });
        await callEditor (page, "clearRecords");

        await clickAndSettle (page, "#savePreset");

        assert.equal (await presetName (page), "Warm Pad");
        const calls = (await editorRecord (page, "nativeCalls")).map ((c) => c.name);
        assert.deepEqual (calls.slice (0, 3), ["savePresetWithDialog", "getCurrentPreset", "getPresetList"]);

        await clickAndSettle (page, "#presetName");
        assert.ok ((await readDropdown (page)).some ((row) => row.text === "Warm Pad" && row.classes.includes ("active")));

        await page.close();
    });

    for (const [what, choice] of [
        ["cancelled", { cancel: true }],
        ["refused for a factory name", { fileName: "Glitch" }],
    ])
    {
        test (`Save ${what}: nothing changes`, async () =>
        {
            const { page } = await session.openPage();
            await callEditor (page, "queueDialog", "savePresetWithDialog", choice);
            await callEditor (page, "clearRecords");

            await clickAndSettle (page, "#savePreset");

            assert.equal (await presetName (page), "Default");
            assert.deepEqual ((await editorRecord (page, "nativeCalls")).map ((c) => c.name), ["savePresetWithDialog"]);
            await page.close();
        });
    }

    test ("Load: the file's name becomes current and its settings reach the controls", async () =>
    {
        const { page } = await session.openPage();
        await callEditor (page, "queueDialog", "loadPresetFromFile", { fileName: "My Preset.old", values: [0.5, 0.25, 0.4, 0.3, 0, 1] });

        await clickAndSettle (page, "#loadPreset");

        assert.equal (await presetName (page), "My Preset.old");
        assert.equal (await page.textContent ("#depthValue"), "25.0%");
        assert.equal (await page.inputValue ("#waveformSelect"), "2");
        assert.equal (await page.evaluate (() => document.getElementById ("tempoButton").classList.contains ("active")), true);

        await page.close();
    });

    test ("Load of a file that is no preset, or cancelled: nothing changes", async () =>
    {
        const { page } = await session.openPage();
        await callEditor (page, "queueDialog", "loadPresetFromFile", { fileName: "broken", invalid: true });
        await callEditor (page, "queueDialog", "loadPresetFromFile", { cancel: true });

        await clickAndSettle (page, "#loadPreset");
        await clickAndSettle (page, "#loadPreset");

        assert.equal (await presetName (page), "Default");
        assert.deepEqual (await callEditor (page, "callsOf", "loadPresetFromFile"), [[], []]);
        await page.close();
    });
});

describe ("preset list", () =>
{
    test ("opens from the name with the factory presets in list order, the current one marked", async () =>
    {
        const { page } = await session.openPage ({ editor: { currentPreset: "Glitch" } });

        await clickAndSettle (page, "#presetName");
        assert.equal (await dropdownShown (page), true);

        assertOneSection (await readDropdown (page), FACTORY_ORDER, "Glitch");

        await page.close();
    });

    test ("lists user presets among the factory ones in the library's order, under the one header, as plain text", async () =>
    {
        // Names that sort between the factory ones, one lower-case name first and one
        // that differs from a factory name only in case.
        const markup = "<img src=x onerror=\"window.injected=true\">";
        const { page } = await session.openPage ({ editor: { userPresets: ["Warm Pad", "aardvark", "glitch", markup], currentPreset: "Warm Pad" } });

        const listOrder = [markup, "aardvark", "Auto-Pan", "Default", "Fast Chop", "Glitch", "glitch", "Helicopter",
                           "Slow Pulse", "Subtle", "Synced Sidechain", "Vintage Amp", "Warm Pad", "Wide Stereo"];
        assert.deepEqual (await callEditor (page, "presetList"), listOrder, "the editor's answer to getPresetList");

        await clickAndSettle (page, "#presetName");
        assertOneSection (await readDropdown (page), listOrder, "Warm Pad");

        assert.equal (await page.evaluate (() => document.querySelectorAll ("#presetDropdown img").length), 0);
        assert.equal (await page.evaluate (() => window.injected === undefined), true);

        await page.close();
    });

    test ("a saved preset takes its place in the list's order, and no refresh asks which presets are factory ones", async () =>
    {
        const { page } = await session.openPage();
        await callEditor (page, "queueDialog", "savePresetWithDialog", { fileName: "hum" });
        await callEditor (page, "queueDialog", "loadPresetFromFile", { fileName: "Elsewhere" });

        await clickAndSettle (page, "#presetName");
        await clickAndSettle (page, "#savePreset");
        await clickAndSettle (page, "#presetName");

        assertOneSection (await readDropdown (page), ["Auto-Pan", "Default", "Fast Chop", "Glitch", "Helicopter", "hum",
                                                      "Slow Pulse", "Subtle", "Synced Sidechain", "Vintage Amp", "Wide Stereo"], "hum");

        // The start, the save and the load from a file each read the list again.
        await clickAndSettle (page, "#loadPreset");
        assert.equal ((await callEditor (page, "callsOf", "getPresetList")).length, 3);
        assert.deepEqual (await callEditor (page, "callsOf", "isFactoryPreset"), []);

        await page.close();
    });

    test ("an empty list shows only \"No presets available\"", async () =>
    {
        const { page } = await session.openPage ({ editor: { factoryPresets: [] } });

        await clickAndSettle (page, "#presetName");
        const rows = await page.evaluate (() => [...document.getElementById ("presetDropdown").children].map ((row) => ({
            text: row.textContent,
            classes: [...row.classList],
            style: getComputedStyle (row).fontStyle,
            colour: getComputedStyle (row).color,
        })));

        assert.deepEqual (rows, [{ text: "No presets available", classes: ["preset-dropdown-item"], style: "italic", colour: "rgb(136, 136, 136)" }]);

        // Clicking it loads nothing and keeps the list open.
        await clickAndSettle (page, "#presetDropdown .preset-dropdown-item");
        assert.equal (await dropdownShown (page), true);
        assert.deepEqual (await callEditor (page, "callsOf", "loadPreset"), []);

        await page.close();
    });

    test ("closes on a second click on the name and on a click elsewhere, but not on a click inside it", async () =>
    {
        const { page } = await session.openPage();

        await clickAndSettle (page, "#presetName");
        await clickAndSettle (page, "#presetName");
        assert.equal (await dropdownShown (page), false);

        await clickAndSettle (page, "#presetName");
        await clickAndSettle (page, ".preset-dropdown-header");
        assert.equal (await dropdownShown (page), true);

        await clickAndSettle (page, ".title");
        assert.equal (await dropdownShown (page), false);

        await clickAndSettle (page, "#presetName");
        await clickAndSettle (page, "#panButton");
        assert.equal (await dropdownShown (page), false);

        await page.close();
    });

    test ("a chosen entry loads its preset and closes the list; a failed load keeps it open", async () =>
    {
        const { page } = await session.openPage ({ editor: { failingLoads: ["Subtle"] } });

        await clickAndSettle (page, "#presetName");
        await clickAndSettle (page, "#presetDropdown >> text=Subtle");
        assert.equal (await dropdownShown (page), true);
        assert.equal (await presetName (page), "Default");

        await page.locator ("#presetDropdown >> text=Glitch").scrollIntoViewIfNeeded();
        await clickAndSettle (page, "#presetDropdown >> text=Glitch");
        assert.equal (await dropdownShown (page), false);
        assert.equal (await presetName (page), "Glitch");
        assert.equal (await page.inputValue ("#waveformSelect"), "3");
        assert.deepEqual (await callEditor (page, "callsOf", "loadPreset"), [["Subtle"], ["Glitch"]]);

        await clickAndSettle (page, "#presetName");
        const active = (await readDropdown (page)).filter ((row) => row.classes.includes ("active")).map ((row) => row.text);
        assert.deepEqual (active, ["Glitch"]);

        await page.close();
    });

    test ("lies over the controls beneath it, as wide as the bar's inside, scrolling beyond 200 pixels", async () =>
    {
        const { page } = await session.openPage();
        await clickAndSettle (page, "#presetName");

        const geometry = await page.evaluate (() =>
        {
            const dropdown = document.getElementById ("presetDropdown");
            // The list is placed against the bar's inside edges (left 0, right 0, top 100 %).
            const barElement = document.querySelector (".preset-bar");
            const outer = barElement.getBoundingClientRect();
            const bar = {
                left: outer.left + barElement.clientLeft,
                width: barElement.clientWidth,
                bottom: outer.top + barElement.clientTop + barElement.clientHeight,
            };
            const box = dropdown.getBoundingClientRect();
            const menu = document.getElementById ("waveformSelect").getBoundingClientRect();
            const x = Math.max (box.left, menu.left) + 5;
            const y = menu.top + menu.height / 2;
            return {
                left: Math.round (box.left - bar.left),
                width: Math.round (box.width - bar.width),
                gap: Math.round (box.top - bar.bottom),
                height: Math.round (box.height),
                scrolls: dropdown.scrollHeight > dropdown.clientHeight,
                overlapsMenu: y > box.top && y < box.bottom && x < box.right,
                onTop: dropdown.contains (document.elementFromPoint (x, y)),
            };
        });

        assert.deepEqual (geometry, { left: 0, width: 0, gap: 4, height: 200, scrolls: true, overlapsMenu: true, onTop: true });
        await page.close();
    });

    test ("a long preset name stays on one line and ends in an ellipsis", async () =>
    {
        const { page } = await session.openPage ({ editor: { currentPreset: "A Very Long Preset Name That Cannot Fit In The Bar" } });

        const name = await page.evaluate (() =>
        {
            const element = document.getElementById ("presetName");
            const style = getComputedStyle (element);
            return {
                width: element.getBoundingClientRect().width,
                overflowing: element.scrollWidth > element.clientWidth,
                oneLine: element.getBoundingClientRect().height < 2 * parseFloat (style.fontSize) + 4,
                ellipsis: style.textOverflow,
            };
        });

        assert.deepEqual (name, { width: 140, overflowing: true, oneLine: true, ellipsis: "ellipsis" });
        await page.close();
    });
});
