// The page's script: reads the dropped or picked file, converts it in the worker, and shows
// the picture, a link to the SVG and the records that were not drawn.
(function () {
  'use strict';
  const converter = emfsrcWorker.createWorkerConverter('worker.js');
  const drop = document.getElementById('drop');
  const input = document.getElementById('file');
  const status = document.getElementById('status');
  const picture = document.getElementById('picture');
  const download = document.getElementById('download');
  const notDrawn = document.getElementById('notdrawn');
  let shownUrl = null;

  function listNotDrawn(counts) {
    notDrawn.textContent = '';
    const names = Object.keys(counts).sort();
    const lines = names.length ? names.map((name) => name + ': ' + counts[name]) : ['none: every record was drawn'];
    for (const line of lines) {
      const item = document.createElement('li');
      item.textContent = line;
      notDrawn.appendChild(item);
    }
  }

  async function show(file) {
    status.textContent = 'Converting ' + file.name + '…';
    document.body.dataset.state = 'converting';
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      // The document's bytes go to the picture's Blob as they are, moved from the worker.
      const result = await converter.convert(bytes, { bytes: true });
      if (shownUrl) URL.revokeObjectURL(shownUrl);
      shownUrl = URL.createObjectURL(new Blob([result.svg], { type: 'image/svg+xml' }));
      picture.onload = () => { document.body.dataset.state = 'shown'; };
      picture.src = shownUrl;
      picture.hidden = false;
      download.href = shownUrl;
      download.download = file.name.replace(/\.emf$/i, '') + '.svg';
      download.hidden = false;
      listNotDrawn(result.notDrawn);
      const missing = result.endedEarly || Object.keys(result.failed).length ? ' Some of the picture is missing: ' + result.message + '.' : '';
      status.textContent = file.name + ': ' + result.page.widthMm.toFixed(1) + ' × ' +
        result.page.heightMm.toFixed(1) + ' mm.' + missing;
    } catch (error) {
      picture.hidden = true;
      download.hidden = true;
      notDrawn.textContent = '';
      status.textContent = file.name + ': ' + error.message;
      document.body.dataset.state = 'failed';
    }
  }

  input.addEventListener('change', () => { if (input.files.length) show(input.files[0]); });
  drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length) show(event.dataTransfer.files[0]);
  });
})();
