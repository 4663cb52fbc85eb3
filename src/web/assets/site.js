// Small improvements over the plain forms: score boxes checked as typed, sums as you type,
// a question before a step that cannot be taken back. Every page works without it.
'use strict';
document.addEventListener('DOMContentLoaded', function () {
  document.querySelectorAll('input.score').forEach(function (box) {
    box.addEventListener('input', function () {
      var full = parseFloat(box.dataset.full);
      var text = box.value.trim();
      var v = Number(text);
      var bad = text !== '' && (isNaN(v) || v < 0 || v > full);
      box.classList.toggle('bad', bad);
      box.setCustomValidity(bad ? box.dataset.range : '');
    });
  });
  document.querySelectorAll('button[data-confirm]').forEach(function (b) {
    b.addEventListener('click', function (e) {
      if (!window.confirm(b.dataset.confirm)) e.preventDefault();
    });
  });
});
